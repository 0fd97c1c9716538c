// The save-slot menu (cheat mode) with more slots than one page holds:
// pages cloned from the layout's list area, scrolled by keys and drags,
// and slots loaded, renamed and deleted with the files to match.
#include <algorithm>
#include <string>

#include "engine/core/MemoryStream.h"
#include "framework/cheats/CheatManager.h"
#include "framework/menus/SaveSlotMenu.h"
#include "framework/profile/ProfileList.h"
#include "tests/framework/menus/MenuFixture.h"

namespace {

using namespace menus_test;

const Names kSlots{u"one", u"two", u"three", u"four", u"five"};

class SaveSlotMenuTest : public MenuFixture {
protected:
    // Cleo plays; each slot holds a save of her named after the slot.
    void MakeSlots(const Names& slots) {
        test::MakeDirs(m_dir / "SaveSlots");
        cMemoryStream list;
        ASSERT_TRUE(WriteSlotList(list, kGameId, slots));
        test::WriteFile(m_dir / "SaveSlots/saveslots.data", test::StreamBytes(list));
        for (const std::u16string& name : slots) {
            test::TestProfile slot;
            slot.SetName(u"Cleo");
            slot.progress = "from " + ToUtf8(name);
            ASSERT_TRUE(slot.SaveToFile(GetProfileFilePath(name, true)));
        }
        cCheatManager::Instance()->SetEnabled(true, false, false);
        cProfileManager* profiles = StartProfiles();
        ASSERT_TRUE(profiles->CreateProfile(u"Cleo"));
        ASSERT_TRUE(profiles->SelectProfile(u"Cleo", true));
    }
    cSaveSlotMenu* OpenMenu() {
        auto* menu = new cSaveSlotMenu(cSaveSlotMenu::kFormName, nullptr);
        Step();
        menu->Show();
        Step();
        return menu;
    }
    static Names SlotNames() {
        Names names;
        cProfileManager::Instance()->GetSlotNames(names);
        return names;
    }
    static std::string Progress() {
        return static_cast<test::TestProfile*>(cProfileManager::Instance()->GetCurrentProfile())->progress;
    }
    Files SlotFiles() const { return test::ListDir(m_dir / "SaveSlots"); }
    static Files FilesOf(const Names& slots) {
        Files files;
        for (const std::u16string& name : slots)
            files.push_back(GetProfileFilePath(name, true).substr(GetSaveSlotFolder().size()));
        files.push_back("saveslots.data");
        std::sort(files.begin(), files.end());
        return files;
    }
    // Scrolls one page with the arrow key and lets the row settle.
    void Page(unsigned char key) {
        Tap(key);
        for (int i = 0; i < 100 && menu->IsAnimating(); ++i)
            Step(0.01f);
    }
    float PagesX() const { return menu->GetPagesParent()->GetTransform().GetLocalMatrix().m41; }
    static int CountNamed(const cGameObject* object, const std::string& name) {
        int count = object->GetName() == name ? 1 : 0;
        for (const cGameObject* child : object->GetChildren())
            count += CountNamed(child, name);
        return count;
    }

    cSaveSlotMenu* menu = nullptr;
};

TEST_F(SaveSlotMenuTest, SlotsThatDoNotFitGetPagesSideBySide) {
    MakeSlots(kSlots);
    menu = OpenMenu();
    ASSERT_EQ(menu->GetItemsPerPage(), 2);
    const std::vector<cGameObject*>& pages = menu->GetPages();
    ASSERT_EQ(pages.size(), 3u); // 5 slots, 2 a page
    cGameObject* area = menu->GetListParent();
    EXPECT_EQ(menu->GetPagesParent()->GetParent()->GetParent(), area); // under the clip, under the area
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(pages[p]->GetName(), "page_" + std::to_string(p));
        EXPECT_FLOAT_EQ(pages[p]->GetTransform().GetLocalMatrix().m41, 64.0f * static_cast<float>(p));
        EXPECT_NE(pages[p]->FindChild("mark"), nullptr); // other children on every page
        EXPECT_EQ(pages[p]->FindChild("ok"), nullptr);
    }
    // Item j of page p shows slot 2p + j; the buttons stay on the area once.
    EXPECT_EQ(Shown(menu->GetListItems()), (Names{u"one", u"two", u"three", u"four", u"five", u""}));
    EXPECT_EQ(menu->GetListItems()[2]->GetParent(), pages[1]);
    for (const char* button : {"create", "rename", "delete", "ok"}) {
        EXPECT_EQ(CountNamed(menu, button), 1) << button;
        EXPECT_EQ(area->FindChild(button)->GetParent(), area) << button;
    }
    EXPECT_EQ(Checked(menu->GetListItems()[0]), "true");
    EXPECT_FALSE(area->FindChild("create")->IsVisible()); // names are never added here

    // Drawn clipped to the list area: the mark of page 0 shows, page 1's
    // (64 to the right) is outside the window and the clip.
    EXPECT_EQ(menu->GetItems(), pages);
    EXPECT_EQ(menu->GetScrollParent(), menu->GetPagesParent());
}

TEST_F(SaveSlotMenuTest, PlayerPagesLoadsRenamesAndDeletesSlots) {
    MakeSlots(kSlots);
    menu = OpenMenu();
    Page(kKeyRight);
    EXPECT_EQ(menu->GetCurrent(), 1);
    EXPECT_FLOAT_EQ(PagesX(), -64.0f);
    // The row under the pointer is page 1's first: slot three.
    Click(kRow0);
    EXPECT_EQ(menu->GetSelected(), u"three");
    Click(kMenuOk);
    Settle();
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(Progress(), "from three");
    EXPECT_EQ(cProfileManager::Instance()->GetCurrentName(), u"Cleo");

    // Opened again: the first slot is selected, the page stays.
    menu->Show();
    Step();
    EXPECT_EQ(menu->GetSelected(), u"one");
    EXPECT_FLOAT_EQ(PagesX(), -64.0f);
    Click(kRow1);
    Click(kRename);
    ASSERT_TRUE(EditBox()->IsOpen());
    EXPECT_EQ(GetEditBoxText(), "four");
    Retype("vier");
    Click(kOkButton);
    Settle();
    EXPECT_EQ(SlotNames(), (Names{u"one", u"two", u"three", u"vier", u"five"}));
    EXPECT_EQ(Shown(menu->GetListItems())[3], u"vier");
    EXPECT_EQ(SlotFiles(), FilesOf(SlotNames()));

    // A flick to the left brings the last page.
    MoveTo({60, 30});
    ButtonEvent({60, 30}, true);
    Step(0.01f);
    for (int x : {38, 30}) {
        m_events.Motion(x, kHeight - 30, 0, 0);
        Step(0.01f);
    }
    ButtonEvent({30, 30}, false);
    Step(0.01f);
    for (int i = 0; i < 100 && menu->IsAnimating(); ++i)
        Step(0.01f);
    EXPECT_EQ(menu->GetCurrent(), 2);
    EXPECT_FLOAT_EQ(PagesX(), -128.0f);
    Click(kRow0);
    EXPECT_EQ(menu->GetSelected(), u"five");
    Click(kDelete);
    ASSERT_TRUE(YesNoBox()->IsOpen());
    Click(kYesButton);
    Settle();
    EXPECT_EQ(SlotNames(), (Names{u"one", u"two", u"three", u"vier"}));
    EXPECT_EQ(menu->GetSelected(), u"vier"); // the last went: the one above
    EXPECT_EQ(SlotFiles(), FilesOf(SlotNames()));
}

// Without a rename button in the layout the create button renames, with
// the "rename" caption; slot names are compared exactly by the list.
class SaveSlotMenuNoRenameTest : public SaveSlotMenuTest {
protected:
    void SetUp() override {
        m_withRename = false;
        SaveSlotMenuTest::SetUp();
    }
};

TEST_F(SaveSlotMenuNoRenameTest, CreateButtonRenamesAndNoSlotsLoadNothing) {
    MakeSlots({u"one", u"two"});
    menu = OpenMenu();
    EXPECT_TRUE(menu->GetPages().empty()); // the names fit: no pages
    cGameObject* create = menu->GetListParent()->FindChild("create");
    EXPECT_EQ(ShownText(create, "create_label"), u"Rename");
    Click(kRow1);
    Click(kCreate);
    ASSERT_TRUE(EditBox()->IsOpen());
    Retype("ONE");
    Click(kOkButton);
    Settle();
    EXPECT_EQ(Shown(menu->GetListItems()), (Names{u"one", u"ONE"}));
    EXPECT_EQ(SlotNames(), (Names{u"one", u"ONE"}));

    for (int i = 0; i < 2; ++i) {
        Click(kRow0);
        Click(kDelete);
        Click(kYesButton);
        Settle();
    }
    EXPECT_TRUE(SlotNames().empty());
    EXPECT_FALSE(EditBox()->IsOpen()); // no name is asked for here
    Click(kMenuOk);
    Settle();
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(Progress(), "start");
}

} // namespace
