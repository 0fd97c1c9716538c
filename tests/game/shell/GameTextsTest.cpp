// The game's localised texts and fonts as the build makes them and the game
// configuration names them: every text set loads, and the baked fonts have
// a glyph for every character of every localised text, so no text the game
// shows loses a letter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/image/DdsReader.h"
#include "engine/image/DxtCodec.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/XmlResource.h"
#include "engine/text/TextManager.h"
#include "framework/loading/FrameworkUtils.h"
#include "framework/options/GameOptions.h"
#include "framework/profile/ProfileManager.h"
#include "game/shell/DialogLines.h"
#include "game/shell/GameTexts.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tools/fontbake/FontBaker.h"

namespace {

class GameTextsTest : public ::testing::Test {
protected:
    // The fonts are baked once for the suite.
    static void SetUpTestSuite() {
        s_game = new test::TempDir();
        test::MakeDirs(*s_game / "data/texts");
        for (const char* texts : {"texts.xml", "strings.xml"})
            std::filesystem::copy_file(test::SourceDir() + "/data/texts/" + texts, *s_game / ("data/texts/" + std::string(texts)));
        std::filesystem::copy_file(test::SourceDir() + "/data/game_config.xml", *s_game / "data/game_config.xml");
        std::string error;
        ASSERT_TRUE(fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, *s_game / "data", &error))
            << error;
    }
    static void TearDownTestSuite() {
        delete s_game;
        s_game = nullptr;
    }

    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        cDirectXGraphics::Instance();
        cResourceManager::Instance()->AddResourceFile(*s_game / "data");
    }
    void TearDown() override {
        m_log.reset();
        SingletoneBase::DestroyAll();
    }

    std::unique_ptr<test::LogCapture> m_log;
    static inline test::TempDir* s_game = nullptr;
};

} // namespace

TEST_F(GameTextsTest, EveryLanguageLoadsAndTheFontsHaveEveryCharacterOfItsTexts) {
    const char* const fonts[] = {"font_normal", "font_small", "font_title"};
    for (const char* language : {"en", "de", "ru", "el"}) {
        SCOPED_TRACE(language);
        SingletoneBase::DestroyAll();
        cDirectXGraphics::Instance();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(*s_game / "data"));
        const std::string pack = test::SourceDir() + "/localization." + language;
        if (std::filesystem::is_directory(pack)) {
            ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(pack));
        }
        ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups(language)));
        ASSERT_TRUE(LoadLanguageTexts(language));
        EXPECT_FALSE(m_log->Contains("Error loading TextManager"));
        const TextManager& texts = *TextManager::Instance();
        EXPECT_FALSE(texts.GetText("menu\\start\\title").empty());
        EXPECT_FALSE(texts.GetText("menu\\start\\play").empty());
        EXPECT_FALSE(texts.GetText("menu\\start\\version").empty()); // from the common set

        for (int id = kFontNormal; id <= kFontTitle; ++id) {
            cResourcePtr<cResourceFont> font(fonts[id]);
            ASSERT_TRUE(font) << fonts[id];
            EXPECT_EQ(cTextRenderer::Instance()->Text().GetFont(id), font.Get());
            ASSERT_FALSE(font->GetTextures().empty());
            for (const cResourceTexture* page : font->GetTextures())
                EXPECT_NE(page, nullptr) << fonts[id];
            for (const auto& [group, subgroups] : texts.GetTable())
                for (const auto& [subgroup, phrases] : subgroups)
                    for (const auto& [name, text] : phrases)
                        for (char16_t c : text)
                            EXPECT_TRUE(font->HasGlyph(c))
                                << fonts[id] << " lacks U+" << std::hex << static_cast<int>(c) << " of " << name;
        }
    }
}

TEST_F(GameTextsTest, BakedGlyphsShareTheFontsLineHeight) {
    for (const char* name : {"font_normal", "font_small", "font_title"}) {
        SCOPED_TRACE(name);
        cResourcePtr<cResourceFont> font(name);
        ASSERT_TRUE(font);
        EXPECT_GT(font->GetHeight(), 0);
        EXPECT_GT(font->GetSpace(), 0);
        for (const cGlyphTable::Entry& e : font->GetData().glyphs.Entries()) {
            EXPECT_EQ(e.glyph.rectBottom - e.glyph.rectTop, font->GetHeight()) << e.code;
            EXPECT_GE(e.glyph.texture, 0);
            EXPECT_LT(static_cast<size_t>(e.glyph.texture), font->GetTextures().size());
        }
        for (uint32_t c : {uint32_t{'A'}, uint32_t{0xE9}, uint32_t{0x416}, uint32_t{0x3A9}, uint32_t{'?'}, uint32_t{'.'}})
            EXPECT_TRUE(font->HasGlyph(c)) << c;
    }
}

// The glyph pages are DXT3 textures holding the baked coverage in four-bit
// alpha over white, and the fonts draw from them; a page an older bake left
// as PNG beside them (a second texture of the same name) goes at the next.
TEST_F(GameTextsTest, GlyphPagesAreDxt3TexturesOfTheBakedCoverage) {
    std::string error;
    std::vector<std::pair<fontbake::cFontRequest, fontbake::cBakedFont>> fonts;
    ASSERT_TRUE(fontbake::BakeDescribedFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, fonts, &error)) << error;
    ASSERT_FALSE(fonts.empty());
    for (const auto& [request, baked] : fonts) {
        SCOPED_TRACE(request.name);
        for (size_t i = 0; i < baked.pages.size(); ++i) {
            const std::string page = *s_game / ("data/fonts/" + baked.data.textureNames[i]);
            EXPECT_FALSE(test::FileExists(page + ".png"));
            const std::string bytes = test::ReadFile(page + ".dds");
            cImage stored, decoded;
            ASSERT_TRUE(ReadDdsImage(cByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), stored));
            EXPECT_EQ(stored.format, kPixelDXT3);
            ASSERT_TRUE(DecodeDxtImage(stored, decoded));
            ASSERT_EQ(decoded.width, baked.pages[i].width);
            ASSERT_EQ(decoded.height, baked.pages[i].height);
            int worst = 0, notWhite = 0, covered = 0;
            for (size_t p = 0; p < decoded.pixels.size(); p += 4) {
                // Bytes of A8R8G8B8 in memory: blue, green, red, alpha.
                notWhite += decoded.pixels[p] != 0xFF || decoded.pixels[p + 1] != 0xFF || decoded.pixels[p + 2] != 0xFF;
                worst = std::max(worst, std::abs(decoded.pixels[p + 3] - baked.pages[i].pixels[p + 3]));
                covered += baked.pages[i].pixels[p + 3] > 0;
            }
            EXPECT_EQ(notWhite, 0);
            EXPECT_LE(worst, 9) << "four bits of alpha, rounded";
            EXPECT_GT(covered, 1000) << "a page with glyphs on it";
        }
    }

    test::TempDir again;
    test::MakeDirs(again / "data/fonts");
    test::WriteFile(again / "data/fonts/font_title_0.png", "an older bake's page");
    ASSERT_TRUE(fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, again / "data", &error)) << error;
    EXPECT_FALSE(test::FileExists(again / "data/fonts/font_title_0.png"));
    EXPECT_TRUE(test::FileExists(again / "data/fonts/font_title_0.dds"));
}

TEST_F(GameTextsTest, MissingTextsAreLoggedAndLeaveTheTableEmpty) {
    // A game folder with the configuration alone.
    m_log.reset();
    SingletoneBase::DestroyAll();
    m_log = std::make_unique<test::LogCapture>();
    cDirectXGraphics::Instance();
    test::TempDir bare;
    test::MakeDirs(bare / "data");
    std::filesystem::copy_file(test::SourceDir() + "/data/game_config.xml", bare / "data/game_config.xml");
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(bare / "data"));
    EXPECT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups("en")));
    EXPECT_TRUE(m_log->Contains("Error loading TextManager from \"texts\""));
    EXPECT_TRUE(TextManager::Instance()->GetTable().empty());
}

// The message boxes whose keys the code names: a key missing from the texts
// showed a blank box (the damaged-progress notice, the demolition question,
// the full-screen box of a small desktop's options).
TEST_F(GameTextsTest, TheMessageBoxesTheCodeOpensHaveTheirTexts) {
    ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups("en")));
    const TextManager& texts = *TextManager::Instance();
    for (const char* key : {cProfileManager::kDamagedTitleKey, cProfileManager::kDamagedTextKey, "demolish_title",
                            "demolish_ask", "warning_title", "warning_message", "exit_title", "quit_game",
                            "name_conflict_title", "name_conflict_text", "enter_title", "enter_your_name",
                            cGameOptions::kWindowModeTitleKey, cGameOptions::kWindowModeTextKey}) {
        const wstring16* text = texts.FindText(key);
        EXPECT_TRUE(text && !text->empty()) << key;
    }
    EXPECT_FALSE(m_log->Contains(TextManager::kMissingLine));
}

namespace {

// Every key of the loaded texts, as group\subgroup\name.
std::set<std::string> LoadedKeys() {
    std::set<std::string> keys;
    for (const auto& [group, subgroups] : TextManager::Instance()->GetTable())
        for (const auto& [subgroup, phrases] : subgroups)
            for (const auto& [name, text] : phrases)
                keys.insert(group + "\\" + subgroup + "\\" + name);
    return keys;
}

// The keys the scenes of data/ name.
std::set<std::string> SceneTextKeys() {
    std::set<std::string> keys;
    const std::regex id(R"re(text_id="([^"]+)")re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::SourceDir() + "/data")) {
        if (entry.path().extension() != ".rscene")
            continue;
        const std::string scene = test::ReadFile(entry.path().string());
        for (auto it = std::sregex_iterator(scene.begin(), scene.end(), id); it != std::sregex_iterator(); ++it)
            keys.insert((*it)[1]);
    }
    return keys;
}

// The languages that ship a localisation folder beside data/.
std::vector<std::string> ShippedLanguages() {
    std::vector<std::string> codes;
    for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind("localization.", 0) == 0)
            codes.push_back(name.substr(std::string("localization.").size()));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

} // namespace

// The English texts are the ones the code and the scenes are written
// against: a language that ships must have each of their keys (else a
// button or a title of it stays blank) and no key English lacks (a text
// filed under a key nothing asks for).
TEST_F(GameTextsTest, EveryShippedLanguageHasEveryTextTheContentUses) {
    ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups("en")));
    const std::set<std::string> english = LoadedKeys();
    const std::set<std::string> scenes = SceneTextKeys();
    ASSERT_FALSE(scenes.empty());
    for (const std::string& key : scenes)
        EXPECT_NE(TextManager::Instance()->FindText(key), nullptr) << "en lacks " << key;

    const std::vector<std::string> languages = ShippedLanguages();
    EXPECT_NE(std::find(languages.begin(), languages.end(), "de"), languages.end());
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        cDirectXGraphics::Instance();
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(*s_game / "data"));
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(test::SourceDir() + "/localization." + language));
        ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups(language)));
        ASSERT_TRUE(LoadLanguageTexts(language));
        const std::set<std::string> own = LoadedKeys();
        for (const std::string& key : english)
            EXPECT_TRUE(own.count(key)) << language << " lacks " << key;
        for (const std::string& key : own)
            EXPECT_TRUE(english.count(key)) << language << " has " << key << ", which English does not";
        for (const std::string& key : scenes)
            EXPECT_NE(TextManager::Instance()->FindText(key), nullptr) << language << " lacks " << key;
        EXPECT_FALSE(m_log->Contains("Duplicated"));
        EXPECT_FALSE(m_log->Contains("Error"));
    }
}

namespace {

// The dialogs of an XML resource, or none when it is not there.
cDialogMap DialogsOf(const std::string& resource) {
    cDialogMap dialogs;
    cResourcePtr<cXmlResource> strings(resource);
    if (strings)
        ReadDialogs(&strings->GetDocument().GetRoot(), dialogs);
    return dialogs;
}

} // namespace

// Every text file of data/texts has its counterpart in each shipped
// language's pack ("<name>_<code>.xml"): the story's dialogs stayed in
// English for German players while the language's other texts were there.
// A language's dialogs are the shared ones line for line: the same speakers
// and commands in the same order, each speaker saying something, in letters
// the fonts have.
TEST_F(GameTextsTest, EveryShippedLanguageHasItsOwnCopyOfEveryTextFileAndOfEveryDialog) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(test::SourceDir() + "/data/texts"))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path().stem().string());
    ASSERT_NE(std::find(files.begin(), files.end(), "strings"), files.end());
    const cDialogMap shared = DialogsOf("strings");
    ASSERT_FALSE(shared.empty());

    const std::vector<std::string> languages = ShippedLanguages();
    ASSERT_FALSE(languages.empty());
    for (const std::string& language : languages) {
        SCOPED_TRACE(language);
        const std::string pack = test::SourceDir() + "/localization." + language;
        for (const std::string& file : files)
            EXPECT_TRUE(test::FileExists(pack + "/" + file + "_" + language + ".xml"))
                << "localization." << language << " lacks its " << file << ".xml";
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(pack));
        const cDialogMap own = DialogsOf("strings_" + language);
        cResourcePtr<cResourceFont> font("font_normal");
        ASSERT_TRUE(font);
        for (const auto& [name, lines] : shared) {
            SCOPED_TRACE(name);
            const auto it = own.find(name);
            ASSERT_NE(it, own.end()) << "no dialog " << name;
            ASSERT_EQ(it->second.size(), lines.size());
            for (size_t i = 0; i < lines.size(); ++i) {
                const cDialogLine& line = it->second[i];
                EXPECT_EQ(line.name, lines[i].name) << "line " << i;
                if (lines[i].IsCommand()) {
                    EXPECT_EQ(line.command, lines[i].command) << "line " << i;
                    EXPECT_EQ(line.text, lines[i].text) << "line " << i;
                    continue;
                }
                EXPECT_FALSE(line.text.empty()) << "line " << i;
                for (char16_t c : line.text)
                    EXPECT_TRUE(font->HasGlyph(c)) << "U+" << std::hex << static_cast<int>(c) << " of line " << i;
            }
        }
        EXPECT_EQ(own.size(), shared.size()) << "a dialog the game never shows";
    }
}

// A language pack without texts of its own changes nothing; one whose
// texts file is broken says so.
TEST_F(GameTextsTest, ALanguagePackWithoutOrWithBrokenTextsKeepsTheSharedOnes) {
    ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups("fr")));
    EXPECT_TRUE(LoadLanguageTexts("fr"));
    EXPECT_FALSE(TextManager::Instance()->GetText("menu\\start\\version").empty());

    test::TempDir pack;
    test::WriteFile(pack / "texts_fr.xml", "<?xml version=\"1.0\"?><nothing/>");
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(pack.Path()));
    EXPECT_FALSE(LoadLanguageTexts("fr"));
    EXPECT_TRUE(m_log->Contains("texts_fr"));
    EXPECT_FALSE(TextManager::Instance()->GetText("menu\\start\\version").empty());
}

TEST_F(GameTextsTest, AMissingKeyIsReportedOnceAndAnEmptyKeyNever) {
    ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups("en")));
    const TextManager& texts = *TextManager::Instance();
    for (int ask = 0; ask < 3; ++ask) {
        EXPECT_TRUE(texts.GetText("menu\\start\\no_such_text").empty());
        EXPECT_TRUE(texts.GetText("").empty());
    }
    EXPECT_EQ(texts.FindText("nor_this"), nullptr);
    EXPECT_EQ(m_log->Count(TextManager::kMissingLine), 1);
    EXPECT_TRUE(m_log->Contains(std::string(TextManager::kMissingLine) + "menu\\start\\no_such_text"));
    EXPECT_FALSE(texts.GetText("menu\\start\\play").empty());
    EXPECT_EQ(m_log->Count(TextManager::kMissingLine), 1);
}
