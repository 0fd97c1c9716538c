// The game's own "profile_menu" layout (data/ui) with the sample content:
// the profile menu finds its rows and buttons, and the save slots page
// one list-area width apart when they do not fit.
#include <filesystem>

#include "framework/cheats/CheatManager.h"
#include "framework/menus/ProfileMenu.h"
#include "framework/menus/SaveSlotMenu.h"
#include "framework/profile/ProfileList.h"
#include "tests/framework/menus/MenuFixture.h"
#include "tools/scenec/SampleContent.h"

namespace {

using namespace menus_test;

// Builds the two menus from the layout kept in data/ui and from generated sample content, so a
// change to that layout shows up here. The fixture puts both into the test's data folder before
// the base fixture starts, then adds the faces and a 1024 x 768 projection. Each test writes its
// slots or profiles to disk first, starts the profile manager, creates the menus and runs frames
// before it reads their rows.
class SampleMenusTest : public MenuFixture {
protected:
    void SetUp() override {
        test::MakeDirs(m_dir / "data/ui");
        std::filesystem::copy_file(test::SourceDir() + "/data/ui/profile_menu.rscene",
                                   m_dir / "data/ui/profile_menu.rscene");
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", m_dir / "data",
                                                      &error))
            << error;
        // Cleared before the base SetUp runs, because the real layout is already in the folder.
        m_writeMenuScene = false;
        MenuFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function; without this check
        // the lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The layout's small and large faces.
        cTextRenderer::Instance()->Text().AddFont(1, "fx");
        cTextRenderer::Instance()->Text().AddFont(2, "fx");
        camera->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
        camera->UpdateCameraMatrix();
    }
};

TEST_F(SampleMenusTest, ProfileMenuAndPagedSlotsBuildFromTheGamesLayout) {
    test::MakeDirs(m_dir / "SaveSlots");
    const Names slots{u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"};
    cMemoryStream list;
    ASSERT_TRUE(WriteSlotList(list, kGameId, slots));
    // The slot list must be on disk before StartProfiles.
    test::WriteFile(m_dir / "SaveSlots/saveslots.data", test::StreamBytes(list));
    cCheatManager::Instance()->SetEnabled(true, false, false);
    StartProfiles();

    auto* profiles = new cProfileMenu("main_menu", nullptr);
    auto* saves = new cSaveSlotMenu(cSaveSlotMenu::kFormName, nullptr);
    Step();
    EXPECT_TRUE(m_log->Matching("Create object failed").empty());
    EXPECT_TRUE(m_log->Matching("not found").empty());
    EXPECT_TRUE(m_log->Matching("wasn't found").empty());
    EXPECT_EQ(profiles->GetListItems().size(), 4u);
    for (const char* button : {"create", "rename", "delete", "ok"})
        EXPECT_STREQ(profiles->GetListParent()->FindChild(button)->GetTypeName(), "button") << button;

    ASSERT_EQ(saves->GetPages().size(), 3u); // 9 slots, 4 a page
    // Page p stands p widths of 420 along x, so page 2 is at 840.
    EXPECT_FLOAT_EQ(saves->GetPages()[2]->GetTransform().GetLocalMatrix().m41, 2 * 420.0f);
    // Pages come whole: three pages of four rows give twelve items, three more than there are
    // slots.
    EXPECT_EQ(saves->GetListItems().size(), 12u);
    saves->Show();
    Step();
    // Index 8 is 2 * 4 + 0, the first row of the last page, and takes the ninth slot.
    EXPECT_EQ(Shown(saves->GetListItems())[8], u"i");
}

// Whether a row shows its mark: the selection a menu line shows while
// checked (a row of another kind has none to show).
bool Marked(cGameObject* row) {
    auto* line = dynamic_cast<cGameMenuItem*>(row);
    return line && line->GetSelection() && line->GetSelection()->IsEffectivelyVisible();
}

TEST_F(SampleMenusTest, TheChosenPlayersRowIsMarkedAndTheMarkFollowsAClick) {
    test::MakeDirs(m_dir / "profiles");
    // Set ahead of the saves and of StartProfiles, so both run with the same engine directory.
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, m_dir / "profiles");
    for (const char16_t* name : {u"Ana", u"Bea"}) {
        test::TestProfile player;
        player.SetName(name);
        ASSERT_TRUE(player.Save());
    }
    cProfileManager* profiles = StartProfiles();
    ASSERT_TRUE(profiles->SelectProfile(u"Bea", true));
    auto* menu = new cProfileMenu("main_menu", nullptr);
    Step();
    menu->Show();
    Settle();
    const std::vector<cGameObject*>& rows = menu->GetListItems();
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(Shown(rows)[1], u"Bea");
    // The steps build on each other: clicking row 0 moves the mark there from Bea's row, and
    // clicking row 3, beyond the two saved names, leaves it on row 0.
    const struct {
        int clicked; // -1: as the menu opens
        bool marks[4];
    } steps[] = {{-1, {false, true, false, false}}, {0, {true, false, false, false}}, {3, {true, false, false, false}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.clicked);
        if (step.clicked >= 0)
            menu->OnItemClicked(rows[static_cast<size_t>(step.clicked)]);
        Step();
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(Marked(rows[i]), step.marks[i]) << "row " << i;
    }
}

} // namespace
