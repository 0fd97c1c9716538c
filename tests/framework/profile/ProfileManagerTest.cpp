#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/MemoryStream.h"
#include "framework/cheats/CheatManager.h"
#include "framework/notices/OkMessage.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileList.h"
#include "framework/profile/ProfileManager.h"
#include "tests/framework/profile/ProfileBytes.h"
#include "tests/support/FreshProcessTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using Names = std::vector<std::u16string>;
using Files = std::vector<std::string>;

constexpr uint32_t kGameId = 10;

// A manager over a folder of its own, with the game's stand-in profile, the
// messages and tokens it gives recorded.
class ProfileManagerTest : public test::FreshProcessTest {
protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        previousHandler = SetOkMessageHandler([this](const sOkMessage& m) { messages.push_back(m); });
        UseFolder();
    }
    void TearDown() override {
        SetOkMessageHandler(previousHandler);
        FreshProcessTest::TearDown();
    }

    void UseFolder() {
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, withoutFolder ? std::string() : dir.Path());
        cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
    }

    // A fresh start of the program over the same folder.
    cProfileManager* Start(bool withCreatedHandler = true, test::LogCapture* log = nullptr) {
        SingletoneBase::DestroyAll();
        if (log)
            log->Listen();
        UseFolder();
        cProfileManager* manager = cProfileManager::Instance();
        manager->SetTokenReporter([this](int token) { tokens.push_back(token); });
        if (withCreatedHandler)
            manager->SetOnProfileCreated([this](const std::u16string& name) { created.push_back(name); });
        EXPECT_TRUE(manager->Init([] { return std::make_unique<test::TestProfile>(); }, nullptr, kGameId, 0));
        return manager;
    }

    static test::TestProfile* Current() {
        return static_cast<test::TestProfile*>(cProfileManager::Instance()->GetCurrentProfile());
    }
    static Names NamesOf(cProfileManager* manager) {
        Names names;
        manager->GetProfileNames(names);
        return names;
    }
    Files OnDisk() const { return test::ListDir(dir.Path()); }
    std::string Read(const std::string& file) const { return test::ReadFile(dir / file); }
    // Gives the file a modification time this many minutes ago.
    void Age(const std::string& file, int minutes) const {
        std::filesystem::last_write_time(dir / file,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes));
    }
    void EmptyFolder() const {
        for (const std::string& file : OnDisk())
            std::filesystem::remove_all(dir / file);
    }

    // Bob, Cleo and Anna with progress of their own, Cleo current.
    void MakeThreePlayers() {
        cProfileManager* manager = Start();
        for (const char16_t* name : {u"Bob", u"Cleo", u"Anna"}) {
            ASSERT_TRUE(manager->CreateProfile(name));
            ASSERT_TRUE(manager->SelectProfile(name, true));
            Current()->progress = ToUtf8(name) + " far";
        }
        ASSERT_TRUE(manager->SelectProfile(u"Cleo", true));
        // Saved as the game saves the current player at exit.
        ASSERT_TRUE(Current()->Save());
        ASSERT_EQ(OnDisk(), (Files{"6511011097.profile", "6611198.profile", "67108101111.profile", "profiles.data"}));
    }

    test::TempDir dir;
    // As a run whose per-user folder could not be made.
    bool withoutFolder = false;
    OkMessageHandler previousHandler;
    std::vector<sOkMessage> messages;
    std::vector<int> tokens;
    Names created;
};

const sOkMessage kDamagedMessage{"profile_damaged_title", "profile_damaged_text", eMessageText::kTextKeys};
constexpr const char* kDamageNote = "profiles.damaged";

// One player's day: each operation, then the names, the current profile and
// the files on disk.
TEST_F(ProfileManagerTest, OperationsLeaveTheFilesTheyShould) {
    cProfileManager* manager = Start();
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
    struct Step {
        const char* what;
        std::function<bool()> run;
        bool result;
        Names names;
        std::u16string current;
        Files files;
    } steps[] = {
        {"create Bob", [&] { return manager->CreateProfile(u"Bob"); }, true, {u"Bob"}, u"", {"profiles.data"}},
        {"select Bob", [&] { return manager->SelectProfile(u"Bob", true); }, true, {u"Bob"}, u"Bob",
         {"profiles.data"}},
        {"create bob", [&] { return manager->CreateProfile(u"bob"); }, false, {u"Bob"}, u"Bob", {"profiles.data"}},
        {"create Anna", [&] { return manager->CreateProfile(u"Anna"); }, true, {u"Anna", u"Bob"}, u"Bob",
         {"profiles.data"}},
        {"select anna: Bob is saved", [&] { return manager->SelectProfile(u"anna", true); }, true,
         {u"Anna", u"Bob"}, u"Anna", {"6611198.profile", "profiles.data"}},
        {"rename Anna to BOB", [&] { return manager->RenameProfile(u"Anna", u"BOB"); }, false, {u"Anna", u"Bob"},
         u"Anna", {"6611198.profile", "profiles.data"}},
        {"save Anna", [&] { return Current()->Save(); }, true, {u"Anna", u"Bob"}, u"Anna",
         {"6511011097.profile", "6611198.profile", "profiles.data"}},
        {"rename Anna to Cleo", [&] { return manager->RenameProfile(u"Anna", u"Cleo"); }, true, {u"Bob", u"Cleo"},
         u"Cleo", {"6611198.profile", "67108101111.profile", "profiles.data"}},
        {"delete the current Cleo", [&] { return manager->DeleteProfile(u"Cleo"); }, true, {u"Bob"}, u"",
         {"6611198.profile", "profiles.data"}},
        {"delete Cleo again", [&] { return manager->DeleteProfile(u"Cleo"); }, false, {u"Bob"}, u"",
         {"6611198.profile", "profiles.data"}},
        {"reload", [&] { return (manager = Start())->IsInitialised(); }, true, {u"Bob"}, u"Bob",
         {"6611198.profile", "profiles.data"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.run(), step.result);
        EXPECT_EQ(NamesOf(manager), step.names);
        EXPECT_EQ(manager->GetCurrentName(), step.current);
        EXPECT_EQ(OnDisk(), step.files);
    }
    EXPECT_EQ(created, (Names{u"Bob", u"Anna"}));
    // Bob was switched away from and the unsaved Cleo deleted.
    EXPECT_EQ(tokens, (std::vector<int>{1000038, 1000038}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ProfileManagerTest, ProgressSurvivesSwitchingAndRestarting) {
    MakeThreePlayers();
    Current()->progress = "cleo further";
    ASSERT_TRUE(Current()->Save());
    cProfileManager* manager = Start();
    EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob", u"Cleo"}));
    ASSERT_EQ(manager->GetCurrentName(), u"Cleo");
    EXPECT_EQ(Current()->progress, "cleo further");
    ASSERT_TRUE(manager->SelectProfile(u"Bob", false));
    EXPECT_EQ(Current()->progress, "Bob far");
    EXPECT_TRUE(manager->ShowDamagedMessage());
}

// A list of the old layout (no checksum, no version): its names are taken,
// and every profile is opened in turn and written again in the checksummed
// layout, so it still reads once the list is written anew.
TEST_F(ProfileManagerTest, AnOldLayoutListIsReadWithItsOldProfiles) {
    test::WriteFile(dir / "profiles.data",
                    test::Bytes().Magic().U32(kGameId).U32(2).Wide(u"Anna").Wide(u"Bob").Wide(u"Bob").str());
    test::WriteFile(dir / "6611198.profile", test::Bytes().Narrow("old bob").str());
    cProfileManager* manager = Start();
    EXPECT_TRUE(manager->IsOldLayout());
    EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob"}));
    ASSERT_EQ(manager->GetCurrentName(), u"Bob");
    EXPECT_EQ(Current()->progress, "old bob");
    // Read back from the file as it was converted.
    EXPECT_EQ(Current()->lastDataVersion, 0);
    EXPECT_TRUE(manager->ShowDamagedMessage());
    // Written again, the list takes the checksummed layout.
    ASSERT_TRUE(manager->SaveProfileList());
    EXPECT_EQ(OnDisk(), (Files{"6611198.profile", "profiles.data"}));
    manager = Start();
    EXPECT_FALSE(manager->IsOldLayout());
    EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob"}));
    ASSERT_EQ(manager->GetCurrentName(), u"Bob");
    EXPECT_TRUE(Current()->IsValid());
    EXPECT_EQ(Current()->progress, "old bob");
    EXPECT_TRUE(manager->ShowDamagedMessage());
}

TEST_F(ProfileManagerTest, FirstStartHasNothingAndWritesTheListOnlyThroughTheGamesHandler) {
    cProfileManager* manager = Start(false);
    Names names{u"left over"};
    EXPECT_FALSE(manager->GetProfileNames(names));
    EXPECT_TRUE(names.empty());
    ASSERT_TRUE(manager->CreateProfile(u"Bob"));
    EXPECT_TRUE(OnDisk().empty());
    EXPECT_TRUE(manager->ShowDamagedMessage());
    EXPECT_FALSE(manager->Init(nullptr, nullptr, kGameId, 0));
}

TEST_F(ProfileManagerTest, NamesAreBoundedAndFreeOfControlCharacters) {
    struct Case {
        std::u16string name;
        bool accepted;
    } cases[] = {
        {u"Bob", true},
        {std::u16string(24, u'x'), true},
        {std::u16string(25, u'x'), false},
        {u"", false},
        {u"Bo\nb", false},
        {u"\tBob", false},
        {u"Bob\x7F", false},
        {u"Bob\x85", false},
        {u"Zo\u00EB \u4E2D", true},
        {u"\xD83D\xDE00", true},
        {u"\xD83D", false},
        {u"a\xDE00", false},
        {std::u16string(24, u'\u4E2D'), true},
    };
    cProfileManager* manager = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        EXPECT_EQ(cProfileManager::IsAcceptableName(c.name), c.accepted);
        EXPECT_EQ(manager->CreateProfile(c.name), c.accepted);
        // Room for the next: the list holds a few players only.
        if (c.accepted) {
            EXPECT_TRUE(manager->DeleteProfile(c.name));
        }
    }
    ASSERT_TRUE(manager->CreateProfile(u"Anna"));
    EXPECT_FALSE(manager->RenameProfile(u"Anna", u"An\rna"));
    EXPECT_FALSE(manager->RenameProfile(u"Anna", std::u16string(25, u'y')));
    EXPECT_TRUE(manager->HasProfile(u"ANNA"));
}

// The list file does not read, in any of the ways a file gets damaged: all
// three players keep their files and are found again by them, the list is
// kept aside, and the player is told once.
TEST_F(ProfileManagerTest, ADamagedListKeepsEveryProfile) {
    MakeThreePlayers();
    const std::string good = Read("profiles.data");
    const Files profiles = {"6511011097.profile", "6611198.profile", "67108101111.profile"};
    std::vector<std::string> before;
    for (const std::string& file : profiles)
        before.push_back(Read(file));
    std::string flipped = good;
    flipped[good.size() - 3] ^= 0x40;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"one byte changed", flipped},
        {"no magic", test::Bytes().Raw("JUNK").U32(106).U32(kGameId).Checksummed().str()},
        {"names cut short", test::Bytes().Magic().U32(106).U32(kGameId).U32(0).Flag(false).U32(3).Checksummed().str()},
        {"noise", test::NoiseBytes(300, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(dir / "profiles.data", c.bytes);
        // Cleo played last: her file was written last.
        Age("6511011097.profile", 30);
        Age("6611198.profile", 20);
        Age("67108101111.profile", 10);
        messages.clear();
        cProfileManager* manager = Start();
        EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob", u"Cleo"}));
        // The player found again is current: the game does not ask for a
        // name as at a first start.
        ASSERT_EQ(manager->GetCurrentName(), u"Cleo");
        EXPECT_EQ(Current()->progress, "Cleo far");
        EXPECT_EQ(Read("profiles.data.bad"), c.bytes);
        EXPECT_FALSE(test::FileExists(dir / "profiles.data"));
        EXPECT_TRUE(test::FileExists(dir / kDamageNote));
        EXPECT_FALSE(manager->ShowDamagedMessage());
        // Shown, not yet answered: a run that ends now still tells the next.
        EXPECT_TRUE(test::FileExists(dir / kDamageNote));
        ASSERT_EQ(messages.size(), 1u);
        ASSERT_TRUE(messages[0].onOk);
        messages[0].onOk();
        EXPECT_FALSE(test::FileExists(dir / kDamageNote));
        EXPECT_TRUE(manager->ShowDamagedMessage());
        EXPECT_EQ(messages, std::vector<sOkMessage>{kDamagedMessage});
        // Playing on writes a new list and deletes none of them.
        ASSERT_TRUE(manager->SelectProfile(u"Bob", true));
        EXPECT_EQ(Current()->progress, "Bob far");
        ASSERT_TRUE(manager->SaveProfileList());
        for (size_t i = 0; i < profiles.size(); ++i)
            EXPECT_EQ(Read(profiles[i]), before[i]) << profiles[i];
        std::remove((dir / "profiles.data.bad").c_str());
    }
}

TEST_F(ProfileManagerTest, AMissingListKeepsTheProfilesItWouldHaveNamed) {
    MakeThreePlayers();
    std::remove((dir / "profiles.data").c_str());
    // Two players' files may hold the same bytes: both are players.
    std::filesystem::copy_file(dir / "67108101111.profile", dir / "6897110.profile");
    Age("6897110.profile", 40);
    Age("67108101111.profile", 30);
    Age("6511011097.profile", 20);
    Age("6611198.profile", 10);
    cProfileManager* manager = Start();
    EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob", u"Cleo", u"Dan"}));
    ASSERT_EQ(manager->GetCurrentName(), u"Bob");
    EXPECT_EQ(Current()->progress, "Bob far");
    EXPECT_TRUE(manager->ShowDamagedMessage());
    ASSERT_TRUE(manager->DeleteProfile(u"Anna"));
    EXPECT_EQ(OnDisk(), (Files{"6611198.profile", "67108101111.profile", "6897110.profile", "profiles.data"}));
}

// A profile file whose name does not decode is still a player's file: with
// no list to say otherwise, saving a new list must not sweep it away.
// Choosing a player writes the file of the one before; without a list the
// chosen one is still the one selected again, also when every file was
// given one time (a copied folder).
TEST_F(ProfileManagerTest, WithoutAListThePlayerChosenLastIsCurrentAgain) {
    MakeThreePlayers();
    for (const char* file : {"6511011097.profile", "6611198.profile", "67108101111.profile"})
        Age(file, 10);
    cProfileManager* manager = Start();
    for (const char16_t* chosen : {u"Anna", u"Bob", u"Anna", u"Cleo"}) {
        SCOPED_TRACE(ToUtf8(chosen));
        ASSERT_TRUE(manager->SelectProfile(chosen, true));
        std::remove((dir / "profiles.data").c_str());
        manager = Start();
        EXPECT_EQ(manager->GetCurrentName(), chosen);
    }
}

TEST_F(ProfileManagerTest, AMissingListKeepsProfileFilesWhoseNamesDoNotDecode) {
    test::WriteFile(dir / "zz.profile", "someone's progress");
    cProfileManager* manager = Start();
    EXPECT_TRUE(NamesOf(manager).empty());
    ASSERT_TRUE(manager->CreateProfile(u"Dan"));
    ASSERT_TRUE(manager->SelectProfile(u"Dan", true));
    const Files files = OnDisk();
    EXPECT_NE(std::find(files.begin(), files.end(), "zz.profile"), files.end());
}

// A list of another version or application says its profiles are not this
// program's: the list and the profiles go aside together, nothing is
// deleted, and the player is told.
TEST_F(ProfileManagerTest, AListOfAnotherVersionOrApplicationIsKeptAsideWithItsProfiles) {
    struct Case {
        const char* what;
        uint32_t version;
        uint32_t application;
    } cases[] = {{"version 99", 99, kGameId}, {"version 107", 107, kGameId}, {"application 11", 106, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir fresh;
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, fresh.Path());
        const std::string list =
            test::Bytes().Magic().U32(c.version).U32(c.application).U32(0).Flag(false).U32(1).Wide(u"Bob").Wide(u"Bob")
                .Checksummed().str();
        const std::string bob = "a profile of something else";
        test::WriteFile(fresh / "profiles.data", list);
        test::WriteFile(fresh / "6611198.profile", bob);
        messages.clear();
        SingletoneBase::DestroyAll();
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, fresh.Path());
        cProfileManager* manager = cProfileManager::Instance();
        ASSERT_TRUE(manager->Init([] { return std::make_unique<test::TestProfile>(); }, nullptr, kGameId, 0));
        EXPECT_EQ(NamesOf(manager), Names{});
        EXPECT_EQ(test::ListDir(fresh.Path()), (Files{"6611198.profile.bad", kDamageNote, "profiles.data.bad"}));
        EXPECT_EQ(test::ReadFile(fresh / "profiles.data.bad"), list);
        EXPECT_EQ(test::ReadFile(fresh / "6611198.profile.bad"), bob);
        EXPECT_FALSE(manager->ShowDamagedMessage());
        EXPECT_EQ(messages, std::vector<sOkMessage>{kDamagedMessage});
        ASSERT_TRUE(messages[0].onOk);
        messages[0].onOk();
        EXPECT_EQ(test::ListDir(fresh.Path()), (Files{"6611198.profile.bad", "profiles.data.bad"}));
        // A new start beside what was kept aside.
        ASSERT_TRUE(manager->CreateProfile(u"Bob"));
        ASSERT_TRUE(manager->SelectProfile(u"Bob", true));
        EXPECT_EQ(test::ReadFile(fresh / "6611198.profile.bad"), bob);
    }
}

// The current profile's file does not read (damaged, or of a format newer
// than this build knows): it is moved aside at once (so no save can write
// over it), the player is told, and the name starts over with one fresh
// profile, selected once through the game's handler for a new player.
TEST_F(ProfileManagerTest, ADamagedProfileIsKeptAsideAndReplacedAfterTheMessage) {
    MakeThreePlayers();
    std::string flipped = Read("67108101111.profile");
    flipped[flipped.size() - 2] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
        bool handlerSelects;
    } cases[] = {
        {"one byte changed", flipped, "Profile file is damaged", true},
        {"version 107", test::Bytes().U32(107).U32(0).Raw(std::string(40, 'x')).Checksummed().str(),
         "is of version 107, newer than this game's 106", true},
        {"a handler that does not select", flipped, "Profile file is damaged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(dir / "67108101111.profile", c.bytes);
        messages.clear();
        created.clear();
        test::LogCapture log;
        cProfileManager* manager = Start(false, &log);
        manager->SetOnProfileCreated([&](const std::u16string& name) {
            created.push_back(name);
            if (c.handlerSelects)
                manager->SelectProfile(name, true);
        });
        ASSERT_EQ(manager->GetCurrentName(), u"Cleo");
        EXPECT_FALSE(Current()->IsValid());
        EXPECT_EQ(Read("67108101111.profile.bad"), c.bytes);
        EXPECT_FALSE(test::FileExists(dir / "67108101111.profile"));
        EXPECT_TRUE(manager->IsDamaged());
        // One line says why; nothing else is logged as an error.
        EXPECT_EQ(log.Count(c.logged), 1);
        EXPECT_EQ(log.Count("Error"), 1);

        log.Clear();
        EXPECT_FALSE(manager->ShowDamagedMessage());
        EXPECT_EQ(messages, std::vector<sOkMessage>{kDamagedMessage});
        ASSERT_EQ(manager->GetCurrentName(), u"Cleo");
        EXPECT_TRUE(Current()->IsValid());
        EXPECT_EQ(Current()->progress, "start");
        EXPECT_EQ(created, Names{u"Cleo"});
        EXPECT_EQ(log.Count("select profile Cleo"), 1);
        EXPECT_EQ(Current()->activations, 1);
        EXPECT_TRUE(manager->ShowDamagedMessage());
        EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob", u"Cleo"}));
        EXPECT_EQ(Read("67108101111.profile.bad"), c.bytes);
        // The other players are untouched.
        ASSERT_TRUE(manager->SelectProfile(u"Anna", true));
        EXPECT_EQ(Current()->progress, "Anna far");
        ASSERT_TRUE(manager->SelectProfile(u"Cleo", true));
        std::remove((dir / "67108101111.profile.bad").c_str());
    }
}

// The player quits before the message shows, or while it shows: nothing is
// written over, and the next start still tells. Once the player answered
// it, the next start does not.
TEST_F(ProfileManagerTest, DamageIsToldEvenWhenThePlayerQuitsBeforeTheMessage) {
    struct Case {
        const char* what;
        const char* file;
    } cases[] = {{"a damaged list", "profiles.data"}, {"a damaged current profile", "67108101111.profile"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyFolder();
        MakeThreePlayers();
        Age("6511011097.profile", 20);
        Age("6611198.profile", 10);
        test::WriteFile(dir / c.file, "damaged");
        messages.clear();
        cProfileManager* manager = Start();
        ASSERT_TRUE(manager->IsDamaged());
        // The game's exit: the current player and the list are saved.
        if (Current()) {
            EXPECT_EQ(Current()->Save(), Current()->IsValid());
        }
        manager->SaveProfileList();
        EXPECT_EQ(Read(std::string(c.file) + ".bad"), "damaged");

        manager = Start();
        EXPECT_TRUE(manager->IsDamaged());
        EXPECT_FALSE(manager->ShowDamagedMessage());
        EXPECT_EQ(messages, std::vector<sOkMessage>{kDamagedMessage});
        ASSERT_EQ(manager->GetCurrentName(), u"Cleo");
        EXPECT_TRUE(Current()->IsValid());

        manager = Start();
        EXPECT_TRUE(manager->IsDamaged());
        EXPECT_FALSE(manager->ShowDamagedMessage());
        EXPECT_EQ(messages, (std::vector<sOkMessage>{kDamagedMessage, kDamagedMessage}));
        ASSERT_TRUE(messages.back().onOk);
        messages.back().onOk();

        manager = Start();
        EXPECT_FALSE(manager->IsDamaged());
        EXPECT_TRUE(manager->ShowDamagedMessage());
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_EQ(Read(std::string(c.file) + ".bad"), "damaged");
    }
}

// A damaged profile that is not current is found when it is selected; the
// player switching away from it does not write over it either.
TEST_F(ProfileManagerTest, SwitchingAwayFromADamagedProfileDoesNotSaveIt) {
    MakeThreePlayers();
    test::WriteFile(dir / "6611198.profile", "damaged");
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->SelectProfile(u"Bob", true));
    EXPECT_FALSE(Current()->IsValid());
    ASSERT_TRUE(manager->SelectProfile(u"Anna", true));
    EXPECT_FALSE(test::FileExists(dir / "6611198.profile"));
    EXPECT_EQ(Read("6611198.profile.bad"), "damaged");
    EXPECT_FALSE(manager->ShowDamagedMessage());
    EXPECT_EQ(messages, std::vector<sOkMessage>{kDamagedMessage});
    // Anna stays current; Bob starts over when chosen.
    EXPECT_EQ(manager->GetCurrentName(), u"Anna");
    ASSERT_TRUE(manager->SelectProfile(u"Bob", true));
    EXPECT_TRUE(Current()->IsValid());
    EXPECT_EQ(Current()->progress, "start");
}

TEST_F(ProfileManagerTest, CreatingNeverDeletesAFileOfThatName) {
    cProfileManager* manager = Start();
    test::WriteFile(dir / "6611198.profile", "someone's Bob");
    test::WriteFile(dir / "6611198.profile.bad", "kept before");
    ASSERT_TRUE(manager->CreateProfile(u"Bob"));
    EXPECT_EQ(Read("6611198.profile.bad"), "kept before");
    EXPECT_EQ(Read("6611198.profile.bad.2"), "someone's Bob");
    // Renaming onto a stray file keeps that file too.
    ASSERT_TRUE(manager->SelectProfile(u"Bob", true));
    ASSERT_TRUE(Current()->Save());
    test::WriteFile(dir / "65.profile", "stray A");
    ASSERT_TRUE(manager->RenameProfile(u"Bob", u"A"));
    EXPECT_EQ(Read("65.profile.bad"), "stray A");
    EXPECT_EQ(manager->GetCurrentName(), u"A");
}

// A ".profile" file the list does not name may hold a player's progress (a
// backup, a profile copied from another machine): it is never deleted. One
// whose name decodes joins the players; any other is left as it is.
TEST_F(ProfileManagerTest, FilesTheListDoesNotNameAreNeverDeleted) {
    MakeThreePlayers();
    test::TestProfile copied;
    copied.SetName(u"A");
    copied.progress = "A from elsewhere";
    ASSERT_TRUE(copied.Save());
    test::WriteFile(dir / "0065.profile", "no name makes this");
    test::WriteFile(dir / "6611198 (copy).profile", "a backup of Bob");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        cProfileManager* manager = Start();
        EXPECT_EQ(NamesOf(manager), (Names{u"A", u"Anna", u"Bob", u"Cleo"}));
        EXPECT_EQ(manager->GetCurrentName(), u"Cleo");
        EXPECT_TRUE(manager->ShowDamagedMessage());
        ASSERT_TRUE(manager->SaveProfileList());
        EXPECT_EQ(Read("0065.profile"), "no name makes this");
        EXPECT_EQ(Read("6611198 (copy).profile"), "a backup of Bob");
    }
    ASSERT_TRUE(cProfileManager::Instance()->SelectProfile(u"A", true));
    EXPECT_EQ(Current()->progress, "A from elsewhere");
}

// A rename killed between its steps, at each of them: the next start finds
// every player's progress, under the old name or the new one, never both
// as two players. The third state is what an older build left (old file
// removed before the list was written): the progress is found again there
// too.
TEST_F(ProfileManagerTest, ARenameInterruptedAtAnyStepLosesNoProgress) {
    const std::string cleoFile = "67108101111.profile";
    const std::string zedFile = "90101100.profile";
    struct Case {
        const char* what;
        std::function<void()> interrupt;
        Names names;
        std::u16string current;
        std::u16string holder;
        Files aside;
    } cases[] = {
        {"copied, list not written",
         [&] { std::filesystem::copy_file(dir / cleoFile, dir / zedFile); }, {u"Anna", u"Bob", u"Cleo"}, u"Cleo",
         u"Cleo", {zedFile + ".bad"}},
        {"list written, old file not removed",
         [&] {
             const std::string cleo = Read(cleoFile);
             ASSERT_TRUE(cProfileManager::Instance()->RenameProfile(u"Cleo", u"Zed"));
             test::WriteFile(dir / cleoFile, cleo);
         },
         {u"Anna", u"Bob", u"Zed"}, u"Zed", u"Zed", {cleoFile + ".bad"}},
        {"an older build: old file removed, list not written",
         [&] { std::filesystem::rename(dir / cleoFile, dir / zedFile); }, {u"Anna", u"Bob", u"Cleo", u"Zed"}, u"Cleo",
         u"Zed", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyFolder();
        MakeThreePlayers();
        c.interrupt();
        cProfileManager* manager = Start();
        EXPECT_EQ(NamesOf(manager), c.names);
        EXPECT_EQ(manager->GetCurrentName(), c.current);
        ASSERT_TRUE(manager->SelectProfile(c.holder, true));
        EXPECT_EQ(Current()->progress, "Cleo far");
        for (const std::string& file : c.aside)
            EXPECT_TRUE(test::FileExists(dir / file)) << file;
        EXPECT_TRUE(manager->ShowDamagedMessage());
    }
}

// The rename's list cannot be written (here a folder stands where it goes):
// the rename is refused and undone, the old name and file stay.
TEST_F(ProfileManagerTest, ARenameWhoseListCannotBeWrittenChangesNothing) {
    MakeThreePlayers();
    cProfileManager* manager = Start();
    const std::string cleo = Read("67108101111.profile");
    std::remove((dir / "profiles.data").c_str());
    test::MakeDirs(dir / "profiles.data");
    EXPECT_FALSE(manager->RenameProfile(u"Cleo", u"Zed"));
    EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob", u"Cleo"}));
    EXPECT_EQ(manager->GetCurrentName(), u"Cleo");
    EXPECT_EQ(Read("67108101111.profile"), cleo);
    EXPECT_FALSE(test::FileExists(dir / "90101100.profile"));
}

TEST_F(ProfileManagerTest, SaveSlotsOnlyWithCheatModeAtStart) {
    MakeThreePlayers();
    test::ScopedCurrentDir here(dir.Path());
    test::MakeDirs(dir / "SaveSlots");
    cMemoryStream list;
    ASSERT_TRUE(WriteSlotList(list, kGameId, {u"one", u"two"}));
    test::WriteFile(dir / "SaveSlots/saveslots.data", test::StreamBytes(list));
    test::TestProfile slot;
    slot.SetName(u"Cleo");
    slot.progress = "from slot one";
    ASSERT_TRUE(slot.SaveToFile(GetProfileFilePath(u"one", true)));
    test::WriteFile(GetProfileFilePath(u"two", true), "damaged");

    cProfileManager* manager = Start();
    Names names;
    EXPECT_FALSE(manager->GetSlotNames(names));
    EXPECT_FALSE(manager->LoadSlot(u"one"));
    EXPECT_FALSE(manager->DeleteSlot(u"one"));
    EXPECT_FALSE(manager->RenameSlot(u"one", u"uno"));

    SingletoneBase::DestroyAll();
    UseFolder();
    cCheatManager::Instance()->SetEnabled(true, false, false);
    manager = cProfileManager::Instance();
    ASSERT_TRUE(manager->Init([] { return std::make_unique<test::TestProfile>(); }, nullptr, kGameId, 0));
    ASSERT_TRUE(manager->GetSlotNames(names));
    EXPECT_EQ(names, (Names{u"one", u"two"}));
    EXPECT_FALSE(manager->LoadSlot(u"two"));
    EXPECT_EQ(Current()->progress, "Cleo far");
    EXPECT_EQ(Current()->closes, 0);
    int closedBeforeSlot = 0;
    Current()->onClose = [&closedBeforeSlot] { ++closedBeforeSlot; };
    ASSERT_TRUE(manager->LoadSlot(u"one"));
    EXPECT_EQ(closedBeforeSlot, 1);
    EXPECT_EQ(manager->GetCurrentName(), u"Cleo");
    EXPECT_EQ(Current()->progress, "from slot one");
    ASSERT_TRUE(manager->RenameSlot(u"one", u"uno"));
    EXPECT_FALSE(manager->RenameSlot(u"two", u"uno"));
    ASSERT_TRUE(manager->DeleteSlot(u"two"));
    EXPECT_EQ(test::ListDir(dir / "SaveSlots"), (Files{"117110111.profile", "saveslots.data"}));
    ASSERT_TRUE(manager->LoadSlotList());
    ASSERT_TRUE(manager->GetSlotNames(names));
    EXPECT_EQ(names, Names{u"uno"});
}

// Names in a list are held to what a typed name is held to: a list naming
// one no player could type is kept aside as damaged, and the players are
// found by their files; a file whose name decodes to such a name joins no one.
TEST_F(ProfileManagerTest, AListNamingAnUnacceptableNameIsKeptAsideAsDamaged) {
    const std::u16string tooLong(300, u'x');
    const std::u16string huge(100000, u'y');
    struct Case {
        const char* what;
        Names names;
        std::u16string current;
    } cases[] = {
        {"an empty name", {u"", u"Bob"}, u"Bob"},
        {"a control character", {u"Bob", u"Bo\nb"}, u"Bob"},
        {"a name of 100,000 characters", {u"Bob", huge}, u"Bob"},
        {"a current name too long for a file", {u"Bob", tooLong}, tooLong},
        {"a current name not listed and too long", {u"Bob"}, tooLong},
        {"two names differing only in case", {u"BOB", u"Bob"}, u"Bob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyFolder();
        {
            test::TestProfile bob;
            bob.SetName(u"Bob");
            bob.progress = "Bob far";
            ASSERT_TRUE(bob.Save());
        }
        ProfileNameSet names(c.names.begin(), c.names.end());
        cMemoryStream list;
        ASSERT_TRUE(WriteProfileList(list, kGameId, 0, nullptr, names, c.current));
        ASSERT_TRUE(SaveChecksummedFile(dir / "profiles.data", list));
        const std::string written = Read("profiles.data");
        messages.clear();
        cProfileManager* manager = Start();
        EXPECT_EQ(NamesOf(manager), Names{u"Bob"});
        ASSERT_EQ(manager->GetCurrentName(), u"Bob");
        EXPECT_EQ(Current()->progress, "Bob far");
        EXPECT_EQ(Read("profiles.data.bad"), written);
        EXPECT_TRUE(test::FileExists(dir / kDamageNote));
        EXPECT_FALSE(manager->ShowDamagedMessage());
        EXPECT_EQ(messages, std::vector<sOkMessage>{kDamagedMessage});
        EXPECT_TRUE(Current()->Save());
    }
    // "B" and a line feed: a name no one could type, so no one's file.
    EmptyFolder();
    test::WriteFile(dir / "66_10.profile", "someone's progress");
    cProfileManager* manager = Start();
    EXPECT_TRUE(NamesOf(manager).empty());
    EXPECT_EQ(Read("66_10.profile"), "someone's progress");
}

// The player menu shows as many rows as the list may hold players: players
// found in files beyond that are not added (their files stay, and the player
// is told who), so every listed player can be chosen and removed.
TEST_F(ProfileManagerTest, PlayersBeyondWhatTheListHoldsAreNotAddedAndTold) {
    const Names six{u"Ada", u"Ben", u"Cy", u"Dee", u"Eve", u"Fay"};
    for (const std::u16string& name : six) {
        test::TestProfile player;
        player.SetName(name);
        player.progress = ToUtf8(name) + " far";
        ASSERT_TRUE(player.Save());
    }
    const Files files = OnDisk();
    cProfileManager* manager = Start();
    ASSERT_EQ(cProfileManager::kDefaultMaxProfiles, 4u);
    Names names = NamesOf(manager);
    ASSERT_EQ(names.size(), 4u);
    const Names notAdded = manager->NotAdded();
    ASSERT_EQ(notAdded.size(), 2u);
    Names all = names;
    all.insert(all.end(), notAdded.begin(), notAdded.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, six);
    EXPECT_FALSE(manager->CreateProfile(u"Gus"));
    EXPECT_EQ(manager->LastRefusal(), cProfileManager::eRefusal::kFull);
    EXPECT_FALSE(manager->ShowDamagedMessage());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Players not added");
    for (const std::u16string& name : notAdded)
        EXPECT_NE(messages[0].text.find(ToUtf8(name)), std::string::npos) << messages[0].text;
    EXPECT_TRUE(manager->ShowDamagedMessage()) << "told once";
    ASSERT_TRUE(manager->SaveProfileList());
    Files withList = files;
    withList.push_back("profiles.data");
    std::sort(withList.begin(), withList.end());
    EXPECT_EQ(OnDisk(), withList) << "no file goes";

    // A list that names more (as an earlier build wrote it) keeps the
    // player who played last among those it takes.
    cMemoryStream list;
    ASSERT_TRUE(WriteProfileList(list, kGameId, 0, nullptr, ProfileNameSet(six.begin(), six.end()), u"Fay"));
    ASSERT_TRUE(SaveChecksummedFile(dir / "profiles.data", list));
    manager = Start();
    names = NamesOf(manager);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(manager->GetCurrentName(), u"Fay");
    EXPECT_EQ(Current()->progress, "Fay far");
    EXPECT_EQ(manager->NotAdded().size(), 2u);
}

// A run whose per-user folder could not be made has no file to read a
// player from: a new player starts afresh in memory, as in a folder that
// takes no file, and nothing is told as damaged or written anywhere.
TEST_F(ProfileManagerTest, WithoutAFolderANewPlayerPlaysInMemory) {
    withoutFolder = true;
    cProfileManager* manager = Start();
    ASSERT_TRUE(manager->CreateProfile(u"Mia"));
    ASSERT_TRUE(manager->SelectProfile(u"Mia", true));
    ASSERT_NE(Current(), nullptr);
    EXPECT_TRUE(Current()->IsValid());
    EXPECT_FALSE(manager->IsDamaged());
    Current()->progress = "Mia far";
    ASSERT_TRUE(manager->SelectProfile(u"Mia", true));
    EXPECT_EQ(Current()->progress, "Mia far") << "kept in memory";
    EXPECT_TRUE(manager->ShowDamagedMessage());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(OnDisk().empty());
}

// However many files the list could not take, the message names a few and
// says how many more: thousands of names would run off the screen.
TEST_F(ProfileManagerTest, TheNotAddedMessageNamesAFewAndCountsTheRest) {
    const struct {
        int files;
        size_t named;
        const char* more;
    } cases[] = {{7, 3, nullptr}, {8, 3, "and 1 more"}, {40, 3, "and 33 more"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        EmptyFolder();
        for (int i = 0; i < c.files; ++i) {
            test::TestProfile player;
            const std::string digits = std::to_string(100 + i);
            player.SetName(u"P" + std::u16string(digits.begin(), digits.end()));
            ASSERT_TRUE(player.Save());
        }
        messages.clear();
        cProfileManager* manager = Start();
        const Names notAdded = manager->NotAdded();
        ASSERT_EQ(notAdded.size(), static_cast<size_t>(c.files) - 4u);
        EXPECT_FALSE(manager->ShowDamagedMessage());
        ASSERT_EQ(messages.size(), 1u);
        const std::string& text = messages[0].text;
        size_t named = 0;
        for (const std::u16string& name : notAdded)
            named += text.find(ToUtf8(name)) != std::string::npos;
        EXPECT_EQ(named, c.named) << text;
        if (c.more)
            EXPECT_NE(text.find(c.more), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("more"), std::string::npos) << text;
        EXPECT_LT(text.size(), 250u) << text;
    }
}

// A new player whose list cannot be written (a full disk) is not created:
// the names, the current player and the files stay as they were, and the
// refusal says why, so the menu does not call the name taken.
TEST_F(ProfileManagerTest, ACreateOrRenameThatCannotBeSavedChangesNothingAndSaysWhy) {
    MakeThreePlayers();
    cProfileManager* manager = Start();
    const std::string list = Read("profiles.data");
    const Files files = OnDisk();
    created.clear();
    {
        test::DiskFull full;
        EXPECT_FALSE(manager->CreateProfile(u"Dan"));
        EXPECT_EQ(manager->LastRefusal(), cProfileManager::eRefusal::kNotSaved);
        EXPECT_FALSE(manager->RenameProfile(u"Bob", u"Bert"));
        EXPECT_EQ(manager->LastRefusal(), cProfileManager::eRefusal::kNotSaved);
    }
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob", u"Cleo"}));
    EXPECT_EQ(manager->GetCurrentName(), u"Cleo");
    EXPECT_EQ(Read("profiles.data"), list);
    EXPECT_EQ(OnDisk(), files);
    EXPECT_FALSE(manager->CreateProfile(u"bob"));
    EXPECT_EQ(manager->LastRefusal(), cProfileManager::eRefusal::kName);
    manager = Start();
    EXPECT_EQ(NamesOf(manager), (Names{u"Anna", u"Bob", u"Cleo"}));
    ASSERT_TRUE(manager->CreateProfile(u"Dan"));
    EXPECT_EQ(manager->LastRefusal(), cProfileManager::eRefusal::kNone);
}

// With nobody to play, a new player whose list cannot be written plays
// unsaved rather than being asked for again: the list on disk, whatever it
// named, stays as it was, and the refusal still says why.
TEST_F(ProfileManagerTest, ANewPlayerWithNobodyCurrentPlaysUnsavedWhenTheListCannotBeWritten) {
    const struct {
        const char* what;
        bool withList;
    } cases[] = {{"first start", false}, {"every player removed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmptyFolder();
        std::string list;
        if (c.withList) {
            cMemoryStream record;
            ASSERT_TRUE(WriteProfileList(record, kGameId, 0, nullptr, ProfileNameSet(), u""));
            ASSERT_TRUE(SaveChecksummedFile(dir / "profiles.data", record));
            list = Read("profiles.data");
        }
        cProfileManager* manager = Start();
        ASSERT_TRUE(manager->GetCurrentName().empty());
        created.clear();
        {
            test::DiskFull full;
            ASSERT_TRUE(manager->CreateProfile(u"Mia"));
            EXPECT_EQ(manager->LastRefusal(), cProfileManager::eRefusal::kNotSaved);
        }
        EXPECT_EQ(created, Names{u"Mia"});
        EXPECT_TRUE(manager->HasProfile(u"Mia"));
        EXPECT_EQ(Read("profiles.data"), list);
        // Chosen again (as the name entry does once the game started her),
        // she keeps what she did: her file never took it.
        {
            test::DiskFull full;
            ASSERT_TRUE(manager->SelectProfile(u"Mia", true));
            Current()->progress = "on the map";
            ASSERT_TRUE(manager->SelectProfile(u"Mia", true));
        }
        EXPECT_EQ(Current()->progress, "on the map");
        EXPECT_EQ(Read("profiles.data"), list);
    }
}

} // namespace
