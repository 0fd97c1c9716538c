#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/application/Win32Application.h"
#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "engine/core/MemoryStream.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/notices/OkMessage.h"
#include "framework/profile/ProfileManager.h"
#include "engine/scene/SceneManager.h"
#include "framework/dialogs/EditBoxDialog.h"
#include "game/shell/GameApplication.h"
#include "game/progress/GameProfile.h"
#include "game/progress/ProgressBlock.h"
#include "game/shell/GameMain.h"
#include "game/shell/GameProfiles.h"
#include "platform/system/CrashReport.h"
#include "platform/window/MessageBox.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/game/progress/ProgressFixture.h"
#include "tests/support/LogCapture.h"

namespace {

std::string ProgressBlockBytes(const sProgressBlock& block) {
    cMemoryStream stream;
    EXPECT_TRUE(WriteProgressBlock(stream, block));
    return test::StreamBytes(stream);
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The player created in the profile menu: the game selects the new profile
// and fills its figure and logo from the menu.
void CreatePlayer(const std::u16string& name, bool male, int32_t logo) {
    cProfileManager* manager = cProfileManager::Instance();
    manager->SetOnProfileCreated([manager, male, logo](const std::u16string& created) {
        ASSERT_TRUE(manager->SelectProfile(created, true));
        cGameProfile::s_current->m_male = male;
        cGameProfile::s_current->m_logo = logo;
    });
    ASSERT_TRUE(manager->CreateProfile(name));
}

class GameProfilesTest : public test::ProgressTest {
protected:
    // One start of the game's profiles over the test data.
    void Start() {
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path());
        cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
        Open();
        SetUpProfileDefaults();
        ASSERT_TRUE(InitGameProfiles());
    }
};

TEST_F(GameProfilesTest, ANewPlayerIsCurrentAfterTheGameQuitAndStartedAgain) {
    WriteTestData();
    Start();
    EXPECT_EQ(cGameProfile::s_current, nullptr);
    CreatePlayer(u"Ann", false, 4);
    cGameProfile* ann = cGameProfile::s_current;
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetName(), u"Ann");
    EXPECT_TRUE(ann->GetOptions().window);

    // Right after activation the file ends with a new player's block.
    ASSERT_TRUE(SaveCurrentProgress());

    EXPECT_TRUE(EndsWith(test::ReadFile(ProfilePath(u"Ann")), test::NewPlayerBlock(false, 4)));

    // Some play, saved as the game saves at exit; then the program ends.
    ann->m_wealth = 2500;
    ann->LocationResult(2) = {cLocationResult::kSilver, 31};
    ann->m_researchLevels["lift"] = 2;
    ann->m_blueprints["route_1"] = true;
    for (int n = 0; n < 3; ++n)
        ann->CountBuilding("income_button_0");
    ann->m_money = 777; // the level's working value is not kept
    ASSERT_TRUE(SaveCurrentProgress());
    const sProgressBlock saved = *ann;
    SingletoneBase::DestroyAll();
    EXPECT_EQ(cGameProfile::s_current, nullptr);

    Start();
    cGameProfile* again = cGameProfile::s_current;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cProfileManager::Instance()->GetCurrentName(), u"Ann");
    EXPECT_EQ(again->GetName(), u"Ann");
    EXPECT_TRUE(again->m_loaded);
    EXPECT_EQ(again->m_money, 0);
    // Activation opened "snowcannon" for the result at location 2; every
    // other field reads back as it was saved.
    sProgressBlock expected = saved;
    expected.m_researchLevels["snowcannon"] = 0;
    EXPECT_EQ(static_cast<const sProgressBlock&>(*again), expected);
    EXPECT_EQ(again->m_awards, std::vector<int32_t>{6});
    EXPECT_TRUE(EndsWith(test::ReadFile(ProfilePath(u"Ann")), ProgressBlockBytes(saved)));
}

// A player whose progress block does not read, found at start: the file is
// kept aside, the player told, nothing written where it was, and the name
// starts over with a fresh profile.
TEST_F(GameProfilesTest, ADamagedPlayerIsKeptAsideAndNeverSavedOver) {
    WriteTestData();
    Start();
    CreatePlayer(u"Ann", true, 1);
    SingletoneBase::DestroyAll();

    cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir.Path());
    test::RawProgressProfile writer(test::NewPlayerBlock(true, 1).substr(0, 30));
    writer.SetName(u"Ann");
    ASSERT_TRUE(writer.Save());
    const std::string path = ProfilePath(u"Ann");
    const std::string damaged = test::ReadFile(path);
    std::vector<sOkMessage> messages;
    const OkMessageHandler previous = SetOkMessageHandler([&messages](const sOkMessage& m) { messages.push_back(m); });

    test::LogCapture log;
    Start();
    cProfileManager* manager = cProfileManager::Instance();
    EXPECT_EQ(manager->GetCurrentName(), u"Ann");
    EXPECT_TRUE(manager->IsDamaged());
    EXPECT_EQ(cGameProfile::s_current, nullptr);
    EXPECT_EQ(test::ReadFile(path + ".bad"), damaged);
    // The block's reader says why, once; no other error line.
    EXPECT_EQ(log.Count("Error"), 1);
    EXPECT_EQ(log.Count("The progress of the profile \"Ann\" does not read"), 1);
    // Saving it (as the game does at exit, before the message showed) writes
    // nothing, and that is no failed save to tell.
    EXPECT_TRUE(SaveCurrentProgress());
    EXPECT_FALSE(test::FileExists(path));
    EXPECT_TRUE(messages.empty());

    EXPECT_FALSE(manager->ShowDamagedMessage());
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_NE(cGameProfile::s_current, nullptr);
    EXPECT_EQ(cGameProfile::s_current->GetName(), u"Ann");
    EXPECT_TRUE(SaveCurrentProgress());
    EXPECT_EQ(test::ReadFile(path + ".bad"), damaged);
    SetOkMessageHandler(previous);
}

// A save that fails (here the profile folder has become a file) is told to
// the player once, with the place and the system's reason; the file saved
// before stays whole.
TEST_F(GameProfilesTest, AFailedSaveIsToldOnceWithItsReason) {
    WriteTestData();
    Start();
    ResetSaveNotices();
    CreatePlayer(u"Ann", true, 1);
    ASSERT_TRUE(SaveCurrentProgress());
    const std::string path = ProfilePath(u"Ann");
    const std::string saved = test::ReadFile(path);
    std::vector<sOkMessage> messages;
    const OkMessageHandler previous = SetOkMessageHandler([&messages](const sOkMessage& m) { messages.push_back(m); });
    test::WriteFile(dir / "blocked", "a file where the folder should be");
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, dir / "blocked");
    cGameProfile::s_current->m_wealth = 999;
    EXPECT_FALSE(SaveCurrentProgress());
    EXPECT_FALSE(SaveCurrentProgress());
    EXPECT_FALSE(SaveProfileListOrTell(eSaveNotice::kInGame));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, eMessageText::kLiteral);
    EXPECT_NE(messages[0].text.find(dir / "blocked/"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("Not a directory"), std::string::npos) << messages[0].text;
    EXPECT_EQ(test::ReadFile(path), saved);
    SetOkMessageHandler(previous);
    ResetSaveNotices();
}

// The game's handler for a new player, as the name box leaves it: the
// player takes the box's figure and emblem, and the box goes back to its
// first ones for the next new player. A first player whose list cannot be
// written (a full disk) plays on, told once why, and the list on disk stays.
TEST_F(GameProfilesTest, ANewPlayerTakesTheNameBoxsChoiceAndPlaysOnWhenNothingCanBeSaved) {
    WriteTestData();
    Start();
    ResetSaveNotices();
    std::vector<sOkMessage> messages;
    const OkMessageHandler previous = SetOkMessageHandler([&messages](const sOkMessage& m) { messages.push_back(m); });
    cGameApplication app;
    cProfileManager* manager = cProfileManager::Instance();
    manager->SetOnProfileCreated([&app](const std::u16string& name) { app.OnProfileCreated(name); });
    auto* box = new cGameObject(cEditBoxDialog::kFormName, cSceneManager::Instance()->GetFormParent());
    auto* window = new cGameObject("window_profile_small_q", box);
    cGameObject* male = new cGameObject("male", window);
    cGameObject* logo = new cGameObject("logo", window);
    const struct {
        const char16_t* name;
        bool diskFull;
    } players[] = {{u"Eve", true}, {u"Ned", false}};
    for (const auto& player : players) {
        SCOPED_TRACE(ToUtf8(player.name));
        male->Properties().SetByName("checked", "false");
        logo->Properties().SetByName("logo", "2");
        if (player.diskFull) {
            test::DiskFull full;
            ASSERT_TRUE(manager->CreateProfile(player.name));
        } else {
            ASSERT_TRUE(manager->CreateProfile(player.name));
        }
        ASSERT_NE(cGameProfile::s_current, nullptr);
        EXPECT_EQ(cGameProfile::s_current->GetName(), player.name);
        EXPECT_FALSE(cGameProfile::s_current->m_male);
        EXPECT_EQ(cGameProfile::s_current->m_logo, 2);
        EXPECT_EQ(male->Properties().GetString("checked"), "true");
        EXPECT_EQ(logo->Properties().GetString("logo"), "0");
        if (player.diskFull) {
            EXPECT_FALSE(std::filesystem::exists(dir / "profiles.data"));
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].text.find("could not be saved"), std::string::npos) << messages[0].text;
            test::DiskFull full;
            EXPECT_FALSE(SaveCurrentProgress());
            EXPECT_EQ(messages.size(), 1u) << "told once";
        }
    }
    manager->SetOnProfileCreated(nullptr);
    SetOkMessageHandler(previous);
    ResetSaveNotices();
}

// The real game main over the sample data: a player made in one run is
// current in the next, and the progress is saved at exit.
class GameMainProfilesTest : public testing::Test {
protected:
    void SetUp() override { SingletoneBase::DestroyAll(); }
    void TearDown() override {
        unsetenv(cWin32Application::kCloseAfterFramesVariable);
        SingletoneBase::DestroyAll();
        SetCrashReportFolder("");
        SetCrashLogFile("");
        std::filesystem::remove_all(GetUserDataFolder(kGameShortName));
    }
    static void RunGame() {
        setenv(cWin32Application::kCloseAfterFramesVariable, "2", 1);
        test::ScopedCurrentDir gameFolder(test::SourceDir());
        cWindowParams params;
        ASSERT_EQ(GameMain(params), 0);
    }
};

std::vector<std::string>& BoxesShown() {
    static std::vector<std::string> boxes;
    return boxes;
}

bool RecordBox(const std::string& text, const std::string& caption, eMessageBoxIcon) {
    BoxesShown().push_back(caption + ": " + text);
    return true;
}

// A per-user folder that cannot be made (XDG_DATA_HOME names a file): the
// player is told once, plainly, where and why nothing is saved; no box
// about damaged profiles follows, and the game runs.
TEST_F(GameMainProfilesTest, AFolderThatCannotBeUsedIsToldOnceAndIsNoDamage) {
    test::TempDir home;
    const std::string notAFolder = home / "data";
    test::WriteFile(notAFolder, "a file");
    BoxesShown().clear();
    SetMessageBoxHook(&RecordBox);
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", notAFolder.c_str());
        RunGame();
    }
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(BoxesShown().size(), 1u);
    const std::string& box = BoxesShown()[0];
    EXPECT_NE(box.find("Nothing can be saved"), std::string::npos) << box;
    EXPECT_NE(box.find(notAFolder + "/Marrowby games/Pellorin"), std::string::npos) << box;
    EXPECT_NE(box.find(notAFolder + " is a file, not a folder"), std::string::npos) << box;
    EXPECT_FALSE(cProfileManager::Instance()->IsDamaged());
    EXPECT_EQ(test::ReadFile(notAFolder), "a file");
    BoxesShown().clear();
}

TEST_F(GameMainProfilesTest, ThePlayerOfTheLastRunIsCurrentAndSavedAtExit) {
    RunGame();
    EXPECT_EQ(cGameProfile::s_current, nullptr); // nobody has played yet
    CreatePlayer(u"Ann", true, 2);
    ASSERT_NE(cGameProfile::s_current, nullptr);
    cGameProfile::s_current->m_wealth = 1200;
    ASSERT_TRUE(SaveCurrentProgress());
    SingletoneBase::DestroyAll();

    RunGame();
    cGameProfile* ann = cGameProfile::s_current;
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetName(), u"Ann");
    EXPECT_EQ(ann->m_wealth, 1200);
    EXPECT_EQ(ann->m_logo, 2);
    // The sample research list reached the profile: the first group is
    // open, the second waits for location 2.
    EXPECT_EQ(ann->GetResearchState("hotel_button_0"), 0);
    EXPECT_EQ(ann->GetResearchState("hotel_button_1"), -1);
    EXPECT_EQ(ann->GetResearchState("dop"), 0);
    EXPECT_TRUE(EndsWith(test::ReadFile(ann->GetFilePath()), ProgressBlockBytes(*ann)));
}

} // namespace
