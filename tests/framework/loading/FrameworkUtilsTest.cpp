/*
 * Checks that the game configuration's XML reaches the objects that use it: layout switches in the
 * text renderer's text, the language, and store values in the config. The table test parses small
 * documents from memory, while the other two go through the file loader with a temporary folder as
 * the current directory. Results are read back from singletons and the captured log, so both have
 * to be fresh before anything is applied.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/Singleton.h"
#include "engine/core/XmlDocument.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/ResourceManager.h"
#include "engine/text/TextManager.h"
#include "framework/loading/FrameworkUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

class FrameworkUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        log.Listen();
        log.Clear();
        SetCommandLineLanguage("");
    }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        SetCommandLineLanguage("");
    }
    // The stream and the document are locals and go when this returns, so the tests read the
    // outcome from the singletons. No snippet lists texts, so no resource folder is needed.
    static void Apply(const std::string& xml) {
        cMemoryStream stream(xml.data(), static_cast<uint32_t>(xml.size()));
        cXmlDocument document(stream);
        cFrameworkUtils::ApplyGameConfig(document.GetRoot(), "pc");
    }
    // The folder part is what precedes the last slash: "data/texts/texts.xml" first makes
    // "data/texts" in the temporary folder, then writes the file.
    void Put(const std::string& relative, const std::string& text) {
        const std::string path = game / relative;
        test::MakeDirs(path.substr(0, path.rfind('/')));
        test::WriteFile(path, text);
    }

    test::LogCapture log;
    test::TempDir game;
};

// Texts of the "common", "pc" and "de" sets, and one of a set not asked for.
const char* const kTexts = R"(<group><group name="texts">
  <group name="common"><group name="a"><group name="b"><phrase name="both" text="common"/></group></group></group>
  <group name="pc"><group name="a"><group name="b"><phrase name="pc" text="for pc"/></group></group></group>
  <group name="de"><group name="a"><group name="b"><phrase name="de" text="auf Deutsch"/></group></group></group>
  <group name="mobile"><group name="a"><group name="b"><phrase name="mobile" text="small"/></group></group></group>
</group></group>)";

} // namespace

// A null link stands for a document without a store element, an empty one for a store element that
// has no link. Both read back as an empty app_link, so the count of the log line tells them apart:
// 0 for the first, 1 for the second.
TEST_F(FrameworkUtilsTest, SwitchesLanguageAndStoreValuesGoWhereTheyAreUsed) {
    const struct {
        const char* what;
        const char* xml;
        bool invert, skipWrap;
        const char* language;
        const char* link;
        const char* enabled;
        const char* visible;
    } cases[] = {
        {"nothing configured", "<game_config/>", false, false, "en", nullptr, nullptr, nullptr},
        {"the store's defaults", R"(<c><appstore link="l"/></c>)", false, false, "en", "l", "false", "false"},
        {"both layout switches", R"(<c><config invert_horizontal="1" skip_wrap="true"/></c>)", true, true, "en",
         nullptr, nullptr, nullptr},
        {"only 1 and true are true", R"(<c><config invert_horizontal="yes" skip_wrap="TRUE"/></c>)", false, false,
         "en", nullptr, nullptr, nullptr},
        {"a forced language", R"(<c><config localename="ru"/></c>)", false, false, "ru", nullptr, nullptr, nullptr},
        // The later element's switches win; its empty language undoes nothing.
        {"two config elements",
         R"(<c><config invert_horizontal="1" localename="el"/><config skip_wrap="1" localename=""/></c>)", false,
         true, "el", nullptr, nullptr, nullptr},
        {"a store without attributes", "<c><appstore/></c>", false, false, "en", "", "false", "false"},
        {"a store", R"(<c><appstore link="https://example.org/p" enabled="true" visible="1"/></c>)", false, false,
         "en", "https://example.org/p", "true", "1"},
        {"names are compared exactly", R"(<c><Config skip_wrap="1"/><appStore link="x"/></c>)", false, false, "en",
         nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest has already run this once for the test; each row needs it again, or the previous
        // row's store values and log lines would count in this one.
        SetUp();
        Apply(c.xml);
        const cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
        EXPECT_EQ(text.GetInvertHorizontal(), c.invert);
        EXPECT_EQ(text.GetSkipWrap(), c.skipWrap);
        EXPECT_EQ(GetLanguage(), c.language);
        cConfig* config = cConfig::Instance();
        const struct {
            const char* key;
            const char* want;
        } keys[] = {{"app_link", c.link}, {"app_enabled", c.enabled}, {"app_visible", c.visible}};
        for (const auto& k : keys)
            EXPECT_EQ(config->GetString(k.key), k.want ? k.want : "") << k.key;
        EXPECT_EQ(log.Count("Setting AppStore vars..."), c.link ? 1 : 0);
    }
    // The store values are never saved.
    EXPECT_FALSE(cConfig::Instance()->IsSavedKey("app_link"));
}

TEST_F(FrameworkUtilsTest, TheConfigurationLoadsItsTextsWithTheGroupsAndGoesOnPastAMissingOne) {
    // A missing file comes first, then a good one, then an entry without a name, and the language
    // last, so each failure has something after it that must still be read.
    Put("data/game_config.xml", R"(<game_config>
  <texts><text name="missing"/><text name="texts"/><text/></texts>
  <config localename="de"/>
</game_config>)");
    Put("data/texts/texts.xml", kTexts);
    test::ScopedCurrentDir cd(game.Path());
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));

    ASSERT_TRUE(cFrameworkUtils::LoadGameConfig("pc,de"));
    const TextManager* texts = TextManager::Instance();
    // The key starts below the set's own group: neither "texts" nor "common" is part of it. The
    // common set is loaded although the call names just pc and de.
    EXPECT_EQ(texts->GetText("a\\b\\both"), u"common");
    EXPECT_EQ(texts->GetText("a\\b\\pc"), u"for pc");
    EXPECT_EQ(texts->GetText("a\\b\\de"), u"auf Deutsch");
    EXPECT_EQ(texts->GetText("a\\b\\mobile"), u"");
    EXPECT_EQ(log.Count("Error: Error loading TextManager from \"missing\""), 1);
    EXPECT_EQ(log.Count("Error: Error loading TextManager from \"\""), 1);
    EXPECT_EQ(GetLanguage(), "de") << "what follows a bad text is still read";
    EXPECT_EQ(log.Count("Engine is initialized."), 1);
}

TEST_F(FrameworkUtilsTest, WithoutTheConfigurationTheGameCannotStart) {
    // Moves from the folder the tests were started in, where a configuration might lie, into an
    // empty one.
    test::ScopedCurrentDir cd(game.Path());
    EXPECT_FALSE(cFrameworkUtils::LoadGameConfig("pc"));
    EXPECT_EQ(log.Count("game_config.xml is missing!"), 1);
    EXPECT_FALSE(log.Contains("Engine is initialized."));
}
