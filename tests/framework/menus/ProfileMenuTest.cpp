// The profile menu as a player uses it: buttons and rows clicked, names
// typed into the shared edit box, questions answered, and the profile
// folder checked after every step and after a restart.
#include <cstdio>
#include <string>

#include "framework/dialogs/OkMessageBox.h"
#include "framework/menus/ProfileMenu.h"
#include "framework/notices/OkMessage.h"
#include "tests/framework/menus/MenuFixture.h"

namespace {

using namespace menus_test;

class ProfileMenuTest : public MenuFixture {
protected:
    cProfileMenu* OpenMenu() {
        cProfileMenu* menu = new cProfileMenu("main_menu", nullptr);
        menu->BindEvent(cProfileMenu::kOnBack, answers.Handler("back"));
        menu->BindEvent(cProfileMenu::kOnCreateNew, answers.Handler("created"));
        Step();
        EXPECT_EQ(menu->GetParent(), camera);
        menu->Show();
        Step();
        return menu;
    }
    Names Rows(cProfileMenu* menu) const { return Shown(menu->GetListItems()); }
    void CreateByMenu(const std::string& name) {
        Click(kCreate);
        ASSERT_TRUE(EditBox()->IsOpen());
        Type(name);
        Click(kOkButton);
        Settle();
    }
    void RenameByMenu(sPoint row, const std::string& name) {
        Click(row);
        Click(kRename);
        ASSERT_TRUE(EditBox()->IsOpen());
        Retype(name);
        Click(kOkButton);
        Settle();
    }
    cAnswers answers;
};

// Create two, rename one, delete one, choose the other; then start again.
TEST_F(ProfileMenuTest, PlayerCreatesRenamesDeletesAndChoosesProfiles) {
    StartProfiles();
    cProfileMenu* menu = OpenMenu();
    EXPECT_EQ(manager->GetModalTop(), menu);
    EXPECT_EQ(Rows(menu), (Names{u"", u""}));

    CreateByMenu(" Ana ");
    CreateByMenu("Ben");
    EXPECT_EQ(ProfileNames(), (Names{u"Ana", u"Ben"}));
    EXPECT_EQ(created, (Names{u"Ana", u"Ben"}));
    EXPECT_EQ(answers.Take(), "created created");
    EXPECT_EQ(Rows(menu), (Names{u"Ana", u"Ben"}));
    EXPECT_EQ(Checked(menu->GetListItems()[1]), "true");
    EXPECT_FALSE(menu->GetListParent()->FindChild("create")->IsEnabled()); // both rows taken
    EXPECT_EQ(ProfileFiles(), (Files{"6511097.profile", "66101110.profile", "profiles.data"}));

    RenameByMenu(kRow0, "Ada");
    EXPECT_EQ(ProfileNames(), (Names{u"Ada", u"Ben"}));
    EXPECT_EQ(Rows(menu), (Names{u"Ada", u"Ben"}));
    EXPECT_EQ(ProfileFiles(), (Files{"6510097.profile", "66101110.profile", "profiles.data"}));

    // Delete asks first: "no" keeps everything.
    Click(kRow1);
    Click(kDelete);
    ASSERT_TRUE(YesNoBox()->IsOpen());
    Click(kNoButton);
    Settle();
    EXPECT_EQ(ProfileFiles(), (Files{"6510097.profile", "66101110.profile", "profiles.data"}));
    Click(kDelete);
    Click(kYesButton);
    Settle();
    EXPECT_EQ(ProfileNames(), Names{u"Ada"});
    EXPECT_EQ(Rows(menu), (Names{u"Ada", u""}));
    EXPECT_EQ(menu->GetSelected(), u"Ada");
    EXPECT_EQ(ProfileFiles(), (Files{"6510097.profile", "profiles.data"}));

    Click(kMenuOk);
    Settle();
    EXPECT_EQ(answers.Take(), "back");
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(manager->GetModalTop(), nullptr);
    EXPECT_EQ(cProfileManager::Instance()->GetCurrentName(), u"Ada");

    // A restart finds the same players, Ada current.
    SingletoneBase::DestroyAll();
    StartProfiles();
    EXPECT_EQ(ProfileNames(), Names{u"Ada"});
    EXPECT_EQ(cProfileManager::Instance()->GetCurrentName(), u"Ada");
    EXPECT_EQ(ProfileFiles(), (Files{"6510097.profile", "profiles.data"}));
}

// A name refused (taken in other letter case, or one the full disk cannot
// take) is told, the name dialog comes back with the typed text, and
// nothing in the list, the manager or on disk changes. A full disk is told
// as not saved, not as a name in use.
TEST_F(ProfileMenuTest, RefusedNamesAskAgainWithTheTypedTextAndChangeNothing) {
    cProfileManager* profiles = StartProfiles();
    ASSERT_TRUE(profiles->CreateProfile(u"Ana"));
    cProfileMenu* menu = OpenMenu();
    const Files before = ProfileFiles();
    struct sCase {
        const char* what;
        sPoint button;
        const char* typed;
        bool diskFull;
    };
    const sCase cases[] = {
        {"create: same name in other case", kCreate, "ANA", false},
        {"rename: other case of itself", kRename, "aNA", false},
        {"create: disk full", kCreate, "Bea", true},
        {"rename: disk full", kRename, "Ada", true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        Click(kRow0);
        Click(c.button);
        ASSERT_TRUE(EditBox()->IsOpen());
        Retype(c.typed);
        if (c.diskFull) {
            test::DiskFull full;
            Click(kOkButton);
        } else {
            Click(kOkButton);
        }
        Settle();
        ASSERT_TRUE(OkBox()->IsOpen());
        const bool toldNotSaved = ShownText(OkBox(), cMessageBoxOk::kTitlePath) == u"Players not saved";
        EXPECT_EQ(toldNotSaved, c.diskFull);
        if (c.diskFull) {
            EXPECT_NE(ShownText(OkBox(), cMessageBoxOk::kTextPath).find(u"could not be saved"), std::u16string::npos);
        }
        Click(kOkButton); // the message: the name dialog again
        Settle();
        ASSERT_TRUE(EditBox()->IsOpen());
        EXPECT_EQ(GetEditBoxText(), c.typed);
        Click(kCancelButton);
        Settle();
        EXPECT_EQ(ProfileNames(), Names{u"Ana"});
        EXPECT_EQ(Rows(menu), (Names{u"Ana", u""}));
        EXPECT_EQ(ProfileFiles(), before);
    }
    // The unchanged name is no rename at all: no message.
    Click(kRename);
    Click(kOkButton);
    Settle();
    EXPECT_FALSE(OkBox()->IsVisible());
}

// The list takes the new name but the manager cannot move the file (here
// a folder stands where the file is): the old name stays in the list and
// the manager, the player is told, and nothing on disk moves.
TEST_F(ProfileMenuTest, RenameTheManagerCannotCarryOutKeepsTheOldNameAndFile) {
    cProfileManager* profiles = StartProfiles();
    ASSERT_TRUE(profiles->CreateProfile(u"Ana"));
    std::remove((m_dir / "profiles/6511097.profile").c_str());
    test::MakeDirs(m_dir / "profiles/6511097.profile");
    test::WriteFile(m_dir / "profiles/6511097.profile/keep", "kept");
    const Files before = ProfileFiles();
    cProfileMenu* menu = OpenMenu();
    RenameByMenu(kRow0, "Ada");
    EXPECT_TRUE(OkBox()->IsOpen());
    Click(kOkButton);
    Settle();
    ASSERT_TRUE(EditBox()->IsOpen());
    EXPECT_EQ(GetEditBoxText(), "Ada");
    Click(kCancelButton);
    Settle();
    EXPECT_EQ(ProfileNames(), Names{u"Ana"});
    EXPECT_EQ(Rows(menu), (Names{u"Ana", u""}));
    EXPECT_EQ(menu->GetSelected(), u"Ana");
    EXPECT_EQ(ProfileFiles(), before);
    EXPECT_EQ(test::ReadFile(m_dir / "profiles/6511097.profile/keep"), "kept");
}

// The manager refuses the new name (here it was never started, so it can
// make no profile): the list does not show a player who does not exist,
// and the player is told and asked again with the typed name.
TEST_F(ProfileMenuTest, ANameTheManagerRefusesIsNotListed) {
    cProfileMenu* menu = OpenMenu();
    CreateByMenu("Ana");
    EXPECT_TRUE(ProfileNames().empty());
    EXPECT_EQ(Rows(menu), (Names{u"", u""}));
    EXPECT_EQ(menu->GetSelected(), u"");
    EXPECT_EQ(answers.Take(), "");
    ASSERT_TRUE(OkBox()->IsOpen());
    Click(kOkButton);
    Settle();
    ASSERT_TRUE(EditBox()->IsOpen());
    EXPECT_EQ(GetEditBoxText(), "Ana");
}

// Players found in files beyond the menu's rows are not added: every player
// listed has a row, and the player is told who was left out.
TEST_F(ProfileMenuTest, EveryListedPlayerHasARow) {
    test::MakeDirs(m_dir / "profiles");
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, m_dir / "profiles");
    for (const char16_t* name : {u"Ana", u"Bea", u"Cid"}) {
        test::TestProfile player;
        player.SetName(name);
        ASSERT_TRUE(player.Save());
    }
    // The framework's messages in the dialogs, as the game has them.
    struct sShownMessages {
        sShownMessages() : previous(SetOkMessageHandler({})) { InstallOkMessageBox(); }
        ~sShownMessages() { SetOkMessageHandler(previous); }
        OkMessageHandler previous;
    } shown;
    cProfileManager::Instance()->SetMaxProfiles(2);
    cProfileManager* profiles = StartProfiles();
    cProfileMenu* menu = OpenMenu();
    const Names names = ProfileNames();
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(Rows(menu), names);
    EXPECT_EQ(profiles->NotAdded(), Names{u"Cid"});
    profiles->ShowDamagedMessage();
    Settle();
    ASSERT_TRUE(OkBox()->IsOpen());
    EXPECT_EQ(ShownText(OkBox(), cMessageBoxOk::kTitlePath), u"Players not added");
    EXPECT_NE(ShownText(OkBox(), cMessageBoxOk::kTextPath).find(u"Cid"), std::u16string::npos);
}

// Removing the current player leaves the game with a player: the one the
// list selects next becomes current; removing another changes nothing.
TEST_F(ProfileMenuTest, RemovingTheCurrentPlayerMakesTheNextOneCurrent) {
    const struct {
        const char16_t* current;
        sPoint removed;
        const char16_t* currentAfter;
    } cases[] = {
        {u"Ana", kRow1, u"Ana"}, // not the current one
        {u"Ana", kRow0, u"Ben"}, // the one below
        {u"Ben", kRow1, u"Ana"}, // the last: the one above
    };
    cProfileManager* profiles = StartProfiles();
    cProfileMenu* menu = OpenMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.current));
        menu->Close();
        Settle();
        for (const char16_t* name : {u"Ana", u"Ben"}) {
            if (!profiles->HasProfile(name)) {
                ASSERT_TRUE(profiles->CreateProfile(name));
            }
        }
        ASSERT_TRUE(profiles->SelectProfile(c.current, true));
        menu->Show();
        Step();
        Click(c.removed);
        Click(kDelete);
        Click(kYesButton);
        Settle();
        EXPECT_EQ(profiles->GetCurrentName(), c.currentAfter);
        EXPECT_EQ(menu->GetSelected(), ProfileNames().front());
    }
    // The next start finds the same player current.
    SingletoneBase::DestroyAll();
    EXPECT_EQ(StartProfiles()->GetCurrentName(), u"Ana");
}

TEST_F(ProfileMenuTest, WithoutProfilesTheMenuInsistsOnAName) {
    StartProfiles();
    cProfileMenu* menu = OpenMenu();
    // Cancelling asks whether to leave; "no" brings the name dialog back
    // with what was typed.
    Click(kCreate);
    Type("Zo");
    Click(kCancelButton);
    Settle();
    ASSERT_TRUE(YesNoBox()->IsOpen());
    Click(kNoButton);
    Settle();
    ASSERT_TRUE(EditBox()->IsOpen());
    EXPECT_EQ(GetEditBoxText(), "Zo");
    // Cancelling again and "yes": the program is asked to end (there is
    // no application here) and nothing is created.
    Click(kCancelButton);
    Settle();
    ASSERT_TRUE(YesNoBox()->IsOpen());
    Click(kYesButton);
    Settle();
    EXPECT_TRUE(ProfileNames().empty());
    EXPECT_EQ(Rows(menu), (Names{u"", u""}));

    // Deleting the only profile opens the name dialog at once, empty.
    ASSERT_TRUE(cProfileManager::Instance()->CreateProfile(u"Solo"));
    menu->Close();
    Settle();
    menu->Show();
    Step();
    Click(kRow0);
    Click(kDelete);
    Click(kYesButton);
    Settle();
    EXPECT_TRUE(ProfileNames().empty());
    EXPECT_TRUE(EditBox()->IsOpen());
    EXPECT_EQ(GetEditBoxText(), "");
    EXPECT_EQ(Rows(menu), (Names{u"", u""}));
}

TEST_F(ProfileMenuTest, RightToLeftNamesShowInDisplayOrderAndEscapeCloses) {
    cProfileManager* profiles = StartProfiles();
    const std::u16string hebrew = u"\u05D0\u05D1\u05D2 7";
    ASSERT_TRUE(profiles->CreateProfile(hebrew));
    ASSERT_TRUE(profiles->CreateProfile(u"Bo"));
    cProfileMenu* menu = OpenMenu();
    EXPECT_EQ(Rows(menu), (Names{u"Bo", u"7 \u05D2\u05D1\u05D0"}));
    // The rename dialog starts from the stored order.
    Click(kRow1);
    Click(kRename);
    EXPECT_EQ(GetEditBoxText(), ToUtf8(hebrew));
    Click(kCancelButton);
    Settle();
    Click(kDelete);
    ASSERT_TRUE(YesNoBox()->IsOpen());
    EXPECT_EQ(ShownText(YesNoBox(), cMessageBoxYesNo::kTextPath), u"Remove 7 \u05D2\u05D1\u05D0?");
    Click(kNoButton);
    Settle();

    // Escape in the name dialog cancels the dialog only.
    Click(kRename);
    ASSERT_TRUE(EditBox()->IsOpen());
    Tap(kKeyEscape);
    Settle();
    EXPECT_FALSE(EditBox()->IsVisible());
    EXPECT_EQ(menu->GetState(), cGameForm::kWorking);

    Key(kKeyEscape, true);
    Step();
    EXPECT_EQ(menu->GetState(), cGameForm::kWorking);
    Key(kKeyEscape, false);
    Step();
    Settle();
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(answers.Take(), "");
    EXPECT_EQ(profiles->GetCurrentName(), u"Bo"); // the last created, as before
}

} // namespace
