/*
 * Takes player profiles through files on disk: Save writes a named profile, Load or Activate reads
 * it into a fresh object, and the progress blocks are compared. RawProgressProfile saves given
 * bytes as the block of an otherwise intact file, so it is the reading of the block that has to
 * fail. A refused file moves to a ".bad" name, and the profile that refused it can no longer save
 * over the old path. SetUp opens the test data before a profile is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BinaryStream.h"
#include "engine/core/MemoryStream.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "game/progress/GameProfile.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/game/progress/ProgressFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using test::Bytes;

using test::RawProgressProfile;

class GameProfileFileTest : public test::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        OpenTestData();
    }

    // The progress block of a saved profile with every field set.
    static std::string GoodBlock() {
        // The cases below cut this block by byte counts, so its shape matters: one location result
        // under the key "location1", and two awards at the very end.
        cGameProfile source;
        source.m_wealth = 800;
        source.m_locationResults = {{"location1", {4, 12}}};
        source.m_awards = {1, 4};
        source.m_researchLevels = {{"dop", 2}};
        cMemoryStream stream;
        EXPECT_TRUE(source.Write(stream));
        return test::StreamBytes(stream);
    }
};

TEST_F(GameProfileFileTest, ASavedProfileLoadsBackWithEveryField) {
    cGameProfile saved;
    saved.SetName(u"Bob");
    // Activation fills the research states from the data, so the saved block carries those as
    // well.
    saved.OnActivate();
    saved.m_levelTime = 61.5f;
    saved.m_wealth = 2500;
    saved.m_locationResults = {{"location1", {3, 40}}, {"location2", {0, 0}}};
    saved.m_blueprints = {{"route_1", true}};
    saved.m_researchRunning = true;
    saved.m_researchName = "route_2";
    saved.m_researchElapsed = 9.0f;
    saved.m_male = false;
    saved.m_logo = 12;
    saved.m_tasks = {{"build", {"Build", true, 2, 2, 1, "x"}}};
    saved.m_characterQuests = {{"guide", {"quest_intro", "quest_extra"}}};
    saved.m_researchPoints = 75;
    saved.m_awardCounters = {{"hotel_button", 4}};
    saved.m_savedTourists = 1;
    saved.m_awards = {2};
    saved.m_money = 999; // a working value: not saved
    ASSERT_TRUE(saved.Save());

    cGameProfile loaded;
    loaded.SetName(u"Bob");
    ASSERT_TRUE(loaded.Load());
    EXPECT_TRUE(loaded.m_loaded);
    // The cast compares the saved part alone, so the 999 in m_money does not spoil the match; the
    // next line checks that it stayed behind.
    EXPECT_EQ(static_cast<const sProgressBlock&>(loaded), static_cast<const sProgressBlock&>(saved));
    EXPECT_EQ(loaded.m_money, 0);
}

// Damaged progress blocks inside intact profile files: each is refused
// with one line, the profile stays as it was, and the file is kept aside
// and never written over.
TEST_F(GameProfileFileTest, ADamagedBlockIsRefusedAndItsFileKeptAside) {
    const std::string good = GoodBlock();
    // "cup 9" writes its own start and joins the good block from byte 41: four 4-byte items (16),
    // the result count (4), the key length (4), "location1" (9) and its two numbers (8). "award
    // 99" drops the last 12 bytes, a count and two ids, and puts its own list there.
    const struct {
        const char* label;
        std::string block;
    } cases[] = {
        {"empty", ""},
        {"short", good.substr(0, good.size() / 2)},
        {"huge result count", Bytes().F32(0).F32(0).U32(0).U32(0).U32(0x7FFFFFF0).str()},
        {"huge string", Bytes().F32(0).F32(0).U32(0).U32(0).U32(1).U32(0xFFFFFF00).str()},
        {"cup 9", Bytes().F32(0).F32(0).U32(0).U32(0).U32(1).Narrow("location1").U32(9).U32(0).str() +
                      good.substr(4 * 4 + 4 + 4 + 9 + 8)},
        {"award 99", good.substr(0, good.size() - 12) + Bytes().U32(2).U32(1).U32(99).str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = ProfilePath(u"Bob");
        RawProgressProfile writer(c.block);
        writer.SetName(u"Bob");
        ASSERT_TRUE(writer.Save());
        // Taken before Load moves the file, so the copy kept aside can be compared byte for byte.
        const std::string file = test::ReadFile(path);

        cGameProfile profile;
        profile.SetName(u"Bob");
        // Neither the default nor the 800 of the good block, so a value read before the damage was
        // met would show up in the comparison.
        profile.m_wealth = 7;
        const sProgressBlock before = profile;
        test::LogCapture log;
        EXPECT_FALSE(profile.Load());
        EXPECT_FALSE(profile.IsValid());
        EXPECT_EQ(log.Count("does not read"), 1);
        EXPECT_EQ(static_cast<const sProgressBlock&>(profile), before);
        EXPECT_FALSE(test::FileExists(path));
        EXPECT_EQ(test::ReadFile(path + ".bad"), file);

        // Nothing is written where the file was, and activating it fails.
        EXPECT_FALSE(profile.Save());
        EXPECT_FALSE(test::FileExists(path));
        EXPECT_EQ(cGameProfile::s_current, nullptr);

        // Frees the name for the next row, whose file would otherwise be kept as ".bad.2".
        std::remove((path + ".bad").c_str());
    }
}

TEST_F(GameProfileFileTest, AFileKeptBeforeIsNotOverwritten) {
    const std::string path = ProfilePath(u"Bob");
    test::WriteFile(path + ".bad", "kept before");
    RawProgressProfile writer("no block");
    writer.SetName(u"Bob");
    ASSERT_TRUE(writer.Save());
    cGameProfile profile;
    profile.SetName(u"Bob");
    // Activation fails together with the load, so the profile does not become the current one.
    EXPECT_FALSE(profile.Activate(true));
    EXPECT_EQ(cGameProfile::s_current, nullptr);
    EXPECT_EQ(test::ReadFile(path + ".bad"), "kept before");
    EXPECT_TRUE(test::FileExists(path + ".bad.2"));
    EXPECT_FALSE(test::FileExists(path));
}

TEST_F(GameProfileFileTest, ShowLogoLoadsOnceAndShowsTheLogoNumber) {
    cGameProfile saved;
    saved.SetName(u"Ann");
    saved.m_logo = 7;
    ASSERT_TRUE(saved.Save());

    cGameForm* form = new cGameForm("profile_row", cSceneManager::Instance()->GetRoot());
    cGameObject* logo = new cGameObject("logo", form);
    // Hidden at first, so that the visibility check below proves ShowLogo turned it on.
    logo->SetVisible(false);
    cGameProfile profile;
    profile.SetName(u"Ann");
    profile.ShowLogo(form);
    EXPECT_TRUE(profile.m_loaded);
    EXPECT_TRUE(logo->IsVisible());
    EXPECT_EQ(logo->Properties().GetString("logo"), "7");

    // Loaded already: the file is not read again.
    profile.m_logo = 3;
    profile.ShowLogo(form);
    EXPECT_EQ(logo->Properties().GetString("logo"), "3");
    // A null form has to be tolerated.
    profile.ShowLogo(nullptr);
}

} // namespace
