/*
 * These tests check that a text table keeps its phrases whichever form it is read from: listed
 * XML, a packed byte stream, or a pack on disk. The listed resource gives the reference table,
 * which is saved to memory or to a pack and read back for comparison. The tests share one text
 * manager and one resource manager, set up once for the suite, so what one test loads or registers
 * there can still be in place for the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/resources/Archiver.h"
#include "engine/core/MemoryStream.h"
#include "engine/text/PackedTexts.h"
#include "tests/engine/text/StreamBytes.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/TestSupport.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextResource.h"
#include "engine/resources/XmlResource.h"

using text_test::Bytes;

namespace {

class TextResources : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The manager registers the "text_resource" type the list needs.
        TextManager::Instance();
        // The relative name "text" is meant to be found from the fixtures folder, so that folder
        // has to be current when the resource is added.
        test::ScopedCurrentDir fixtures(test::SourceDir() + "/tests/fixtures");
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("text"));
    }
    // The folder and the manager go with the suite.
    static void TearDownTestSuite() { SingletoneBase::DestroyAll(); }
};

TEST_F(TextResources, TextManagerLoadsFromItsXmlResource) {
    TextManager* texts = TextManager::Instance();
    EXPECT_FALSE(texts->Load(nullptr, "en"));
    cResourcePtr<cXmlResource> strings("strings");
    ASSERT_TRUE(strings);
    EXPECT_TRUE(texts->Load(strings.Get(), "en"));
    EXPECT_EQ(texts->GetText("menu/buttons\\start"), u"Ride up");
    // Slash and backslash both separate groups, even when mixed in one path, so both spellings
    // must reach the same phrase.
    EXPECT_EQ(texts->GetText("menu\\buttons\\start"), u"Ride up");
    EXPECT_EQ(texts->GetText("greeting"), u"Fresh powder\nall week");

    // Counted before the failed lookups below: a lookup that created missing groups on the way
    // would return the same empty text but leave the table larger.
    const size_t groups = texts->GetTable().size();
    EXPECT_EQ(texts->GetText("menu\\buttons\\absent"), u"");
    EXPECT_EQ(texts->GetText("nowhere\\at\\all"), u"");
    EXPECT_EQ(texts->GetTable().size(), groups);

    cResourcePtr<cXmlResource> noGroup("no_group");
    // The resource itself must open, so that the false below comes from Load and not from a
    // missing file.
    ASSERT_TRUE(noGroup);
    EXPECT_FALSE(texts->Load(noGroup.Get(), "en"));
}

TEST_F(TextResources, ListedResourceReadsChaptersSectionsAndPhrases) {
    cResourcePtr<cTextResource> hud("hud_texts");
    ASSERT_TRUE(hud);
    cTextTable expected;
    expected["hud"]["money"]["label"] = u"Gold: ";
    expected["hud"]["money"]["two_lines"] = u"Lift\nopen";
    expected["hud"]["money"]["entity"] = u"Hut&#xA;Inn"; // only "\n" is turned into a line feed here
    expected["hud"]["default"]["def"] = u"def";
    // Whole tables are compared, so this empty entry has to be present as well; without it the
    // test fails.
    expected["default"][""][""] = u"";
    EXPECT_EQ(hud->GetTable(), expected);
}

TEST_F(TextResources, PackedFormRoundTripsByteExact) {
    cResourcePtr<cTextResource> hud("hud_texts");
    ASSERT_TRUE(hud);
    cMemoryStream first;
    hud->Save(first);

    // The resource gets its own copy of the stream, so reading it leaves first intact for the byte
    // comparisons below.
    cTextResource packed("packed", cResourceSource(cSharedPtr<cStream>(new cMemoryStream(first)), ""));
    ASSERT_TRUE(packed.Load());
    EXPECT_EQ(packed.GetTable(), hud->GetTable());
    cMemoryStream second;
    packed.Save(second);
    // Equal tables alone would not show a difference in how the bytes are laid out, so the second
    // save is compared byte for byte.
    EXPECT_EQ(Bytes(second), Bytes(first));

    // Saved without being loaded, a packed resource writes its bytes unchanged.
    cTextResource unloaded("unloaded", cResourceSource(cSharedPtr<cStream>(new cMemoryStream(first)), ""));
    cMemoryStream third;
    unloaded.Save(third);
    EXPECT_EQ(Bytes(third), Bytes(first));

    EXPECT_TRUE(packed.Unload());
    EXPECT_TRUE(packed.GetTable().empty());
}

TEST_F(TextResources, ThroughAWrittenPackTheTableComesBackTheSame) {
    test::TempDir dir;
    const std::string packPath = dir / "texts.pack";
    ASSERT_TRUE(cResourceManager::Instance()->SavePack("text", packPath, cArchiver::kModeDefault));

    cTextTable listed;
    {
        // The table is copied out because this handle ends with the block, before the same name is
        // asked for again below.
        cResourcePtr<cTextResource> hud("hud_texts");
        ASSERT_TRUE(hud);
        listed = hud->GetTable();
    }
    // Opening the pack registers its resources over the folder's ones.
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(packPath));
    cResourcePtr<cTextResource> fromPack("hud_texts");
    ASSERT_TRUE(fromPack);
    // Folder and pack give equal tables, so only this check shows that the name now leads to the
    // pack.
    EXPECT_FALSE(fromPack->GetSource().IsDescribedInXml());
    EXPECT_EQ(fromPack->GetTable(), listed);
}

TEST_F(TextResources, DamagedPackedBytesLeaveAnEmptyTable) {
    cTextTable table;
    table["c"]["s"]["n"] = u"text";
    cMemoryStream whole;
    WritePackedTexts(whole, table);
    const std::string bytes = Bytes(whole);
    // The stream is one byte short of a complete table. Loading has to fail as a whole and leave
    // no partly read phrase behind.
    cTextResource damaged("damaged", cResourceSource(cSharedPtr<cStream>(new cMemoryStream(
                                                         bytes.data(), static_cast<uint32_t>(bytes.size() - 1))),
                                                     ""));
    EXPECT_FALSE(damaged.Load());
    EXPECT_TRUE(damaged.GetTable().empty());
}

} // namespace
