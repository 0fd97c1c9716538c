/*
 * Tests loading phrases from an XML document into a text table, and the unescaping of phrase
 * texts. The fixture parses strings.xml afresh for each of its tests; Load picks sets by a list of
 * names and Text looks a phrase up by its full key. The expected strings come from the XML
 * fixtures, so the two must be changed together.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/MemoryStream.h"
#include "tests/support/TestSupport.h"
#include "engine/text/TextLoading.h"
#include "engine/core/XmlDocument.h"

namespace {

class TextLoading : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on an unloaded document.
    void SetUp() override {
        const std::string bytes = test::ReadFile(test::SourceDir() + "/tests/fixtures/text/strings.xml");
        cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(document.Load(stream));
    }
    // Expects success even for a list that names an unknown set, as the "missing" case does.
    cTextTable Load(const std::string& list) {
        cTextTable table;
        EXPECT_TRUE(LoadTextSets(document.GetRoot(), list, table));
        return table;
    }
    // Returns a marker for an absent phrase, so that a comparison can expect absence and a failure
    // prints it.
    static std::u16string Text(const cTextTable& table, const std::string& key) {
        const cTextKey k = SplitTextKey(key);
        const wstring16* text = FindText(table, k.group, k.subgroup, k.name);
        return text ? *text : u"<missing>";
    }

    cXmlDocument document;
};

TEST_F(TextLoading, CommonFirstThenTheListInItsOrder) {
    // Later sets override earlier ones phrase by phrase. With "extra,en" the start text comes from
    // "en", while the bonus text, which "en" lacks, stays from "extra". Blanks separate names as
    // commas do and empty entries are skipped. Naming "common" again after "en" applies it a
    // second time, which brings its start text back.
    const struct {
        const char* list;
        const char16_t* start;
        const char16_t* bonus;
    } cases[] = {
        {"en", u"Ride up", u"<missing>"},
        {"missing", u"Open the lifts", u"<missing>"},
        {"extra", u"Extra slopes", u"Night skiing"},
        {"extra,en", u"Ride up", u"Night skiing"},
        {"en ,, extra", u"Extra slopes", u"Night skiing"},
        {"en common", u"Open the lifts", u"<missing>"},
    };
    for (const auto& c : cases) {
        const cTextTable table = Load(c.list);
        EXPECT_EQ(Text(table, "menu\\buttons\\start"), c.start) << c.list;
        EXPECT_EQ(Text(table, "menu\\buttons\\bonus"), c.bonus) << c.list;
        // Only the "texts" element holds text sets.
        for (const auto& [group, subgroups] : table)
            for (const auto& [subgroup, phrases] : subgroups)
                for (const auto& [name, text] : phrases)
                    EXPECT_NE(text, u"not a text set");
    }
}

// Everything moves down one level, so "menu" becomes a subgroup of "common" and the "buttons"
// group inside it is flattened away. That is why "start" is found directly under "menu".
TEST_F(TextLoading, AnEmptyListLoadsTheTextsElementAsOneSet) {
    const cTextTable table = Load("");
    // The sets are the groups now, their groups the subgroups.
    EXPECT_EQ(Text(table, "common\\menu\\start"), u"Open the lifts");
    EXPECT_EQ(Text(table, "extra\\hud\\label"), u"Coins: ");
    EXPECT_EQ(Text(table, "menu\\buttons\\start"), u"<missing>");
}

TEST_F(TextLoading, PhrasesWithTheirEscapesNestingAndDefaults) {
    const cTextTable table = Load("extra");
    // A bare name and its full "default\default" form must reach the same phrase, since the key
    // split fills in the absent parts.
    const struct {
        const char* key;
        const char16_t* text;
    } cases[] = {
        {"greeting", u"Fresh powder\nall week"},
        {"default\\default\\greeting", u"Fresh powder\nall week"},
        {"entities", u"Chalet\nCabin\nHut"},
        {"hud/money\\utf8", u"Caf\u00e9 am Gipfel"},
        {"menu\\buttons\\quit", u"Close the resort"}, // the later of two
        {"menu\\buttons\\nested", u"Deep snow"},       // groups inside a subgroup flatten
        {"menu/buttons/nested", u"Deep snow"},
        {"menu\\buttons\\ignored", u"<missing>"},
        {"def", u"def"}, // a phrase without attributes
        {"menu\\buttons\\deeper", u"<missing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(table, c.key), c.text) << c.key;
}

// Phrases already in the table survive unless a loaded set has the same group, subgroup and name.
TEST_F(TextLoading, MergesIntoWhatIsThere) {
    cTextTable table;
    table["menu"]["buttons"]["keep"] = u"kept";
    table["menu"]["buttons"]["start"] = u"replaced";
    ASSERT_TRUE(LoadTextSets(document.GetRoot(), "en", table));
    EXPECT_EQ(Text(table, "menu\\buttons\\keep"), u"kept");
    EXPECT_EQ(Text(table, "menu\\buttons\\start"), u"Ride up");
}

// Unlike an unknown set name, which still succeeds, a document without the top group returns false
// and leaves the table empty.
TEST(TextLoadingDocument, WithoutATopGroupNothingLoads) {
    const std::string bytes = test::ReadFile(test::SourceDir() + "/tests/fixtures/text/no_group.xml");
    cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cXmlDocument document;
    ASSERT_TRUE(document.Load(stream));
    cTextTable table;
    EXPECT_FALSE(LoadTextSets(document.GetRoot(), "en", table));
    EXPECT_TRUE(table.empty());
}

TEST(TextEscapes, LineBreaksInPhraseTexts) {
    // The character references here are literal text that UnescapePhrase itself must recognise. A
    // carriage return and line feed pair becomes one break, but a lone "&#xD;" stays as written. A
    // doubled backslash is no escape: in "back\\n" the first one is kept and the second joins the
    // n to make a break.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"one\\ntwo", "one\ntwo"},
        {"\\n\\n", "\n\n"},
        {"a&#xD;&#xA;b", "a\nb"},
        {"a&#xA;b", "a\nb"},
        {"a&#xD;b", "a&#xD;b"},
        {"back\\\\n", "back\\\n"},
        {"\\", "\\"},
        {"no escapes", "no escapes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapePhrase(c.in), c.out) << c.in;
}

} // namespace
