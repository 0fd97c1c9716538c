// The main menu as a player meets it: buttons clicked, names typed and keys
// pressed through the window system's queue, the shared dialogs answering,
// profiles made in a folder of the test's own.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/ShellOpen.h"
#include "engine/scene/GameEditBox.h"
#include "engine/scene/GameText.h"
#include "engine/scene/MotionPlayerBase.h"
#include "framework/cheats/CheatManager.h"
#include "framework/dialogs/MessageBoxOk.h"
#include "framework/mainmenu/GameMainMenu.h"
#include "framework/options/Links.h"
#include "framework/options/RatePrompt.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileManager.h"
#include "tests/framework/dialogs/DialogFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace dialogs_test;

// Buttons 16 x 10 on the 64 x 48 screen (y up); the dialogs' own buttons
// lie at the bottom row, so the menu's rows start above them.
struct sMenuButton {
    const char* name;
    sPoint at; // where the player clicks, inside the button
};
const sMenuButton kMenuButtons[] = {
    {"start", {3, 15}},      {"options", {21, 15}},    {"quit", {39, 15}},
    {"high_score", {3, 27}}, {"help", {21, 27}},       {"text_profile_select", {39, 27}},
    {"subscribe", {3, 39}},  {"more_games", {21, 39}}, {"rating", {39, 39}},
    {"cheats", {57, 15}},    {"jump", {57, 27}},
};

std::string MenuScene() {
    // All under one child, as a scene may group them: the welcome line is
    // looked for inside it.
    std::string scene = R"(<mainmenu><object name="main_menu_back">)";
    for (const sMenuButton& b : kMenuButtons)
        scene += std::string("<button name=\"") + b.name + R"(" model="m.btn" local="1 0 0 0 1 0 0 0 1 )" +
                 std::to_string(b.at.x - 1) + " " + std::to_string(b.at.y - 1) + " 0\"/>";
    scene += Text("text_profile_welcome", 40) + Text("rating_label", 44) + "</object></mainmenu>";
    return scene;
}

// The rating prompt the menu opens: rate, no and remind along the bottom,
// and a green mark in the corner that shows whether it is up.
constexpr sPoint kRateNow{10, 7};
constexpr sPoint kRateNo{30, 7};
constexpr sPoint kRateLater{46, 7};
constexpr sPoint kPromptMark{61, 6};
std::string RatingScene() {
    return std::string("<window_rating><object name=\"window\">") + Button("rate_now", 4) + Button("no", 24) +
           Button("remind", 40) +
           R"(<geometry name="mark" model="m.target" local="1 0 0 0 1 0 0 0 1 60 6 0" sort="9"/>)" +
           "</object></window_rating>";
}

// What the desktop was asked to open.
std::vector<std::string>& Opened() {
    static std::vector<std::string> opened;
    return opened;
}
bool RecordOpen(const std::string& target) {
    Opened().push_back(target);
    return true;
}
// A desktop with no opener: nothing can be started.
bool FailOpen(const std::string& target) {
    Opened().push_back(target);
    return false;
}

// The menu's start animation, "game_start", lasting 0.3 s; no other motion.
class cTimedMotion : public cMotionPlayerBase {
public:
    void Play(const std::string& name) override {
        if (name != "game_start")
            return;
        m_name = name;
        m_left = kSeconds;
    }
    void Stop() override { m_left = 0.0f; }
    void Resume() override {}
    void Seek(float) override {}
    void Advance(float dt) override { m_left -= dt; }
    bool IsPlaying() const override { return m_left > 0.0f; }
    const std::string& GetCurrentMotionName() const override { return m_name; }
    float GetMotionTime(const std::string&) const override { return kSeconds - m_left; }
    float GetMotionLength(const std::string&) const override { return kSeconds; }
    void SetMotionLength(const std::string&, float) override {}
    void CaptureBasePose(const cMatrix&) override {}
    void AddMotion(const std::string&, float, float, float, bool) override {}

private:
    static constexpr float kSeconds = 0.3f;
    std::string m_name;
    float m_left = 0.0f;
};

// A profile with nothing of its own to keep.
class cEmptyProfile : public cProfile {
public:
    bool Write(cStream&) override { return true; }
    bool Read(cStream&, int32_t) override { return true; }
};

class MainMenuTest : public DialogFixture {
protected:
    void SetUp() override {
        // Before the fixture opens the resource folder, which lists it.
        test::MakeDirs(m_dir / "data");
        test::WriteFile(m_dir / "data/mainmenu.rscene", MenuScene());
        test::WriteFile(m_dir / "data/window_rating.rscene", RatingScene());
        Opened().clear();
        SetShellOpener(&RecordOpen);
        DialogFixture::SetUp();
        if (HasFatalFailure())
            return;
        test::MakeDirs(m_dir / "profiles");
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, m_dir / "profiles");
        cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
        profiles = cProfileManager::Instance();
        ASSERT_TRUE(profiles->Init([] { return std::make_unique<cEmptyProfile>(); }, nullptr, 0x54455354, 0));
        MakeDialogs();
    }
    void TearDown() override {
        // The prompt's state and the opener outlive a test: the next one starts asked afresh.
        cRatePromptState::Instance()->Reset(u"");
        SetShellOpener(nullptr);
        DialogFixture::TearDown();
    }

    // The menu shown and arrived, with the game's events recorded.
    void OpenMenu() {
        cGameMainMenu::sHooks hooks;
        hooks.openOptions = [this](cGameMainMenu&) { heard.push_back("options window"); };
        hooks.openProfile = [this](cGameMainMenu&) { heard.push_back("profile window"); };
        hooks.openSaveSlots = [this](cGameMainMenu&) { heard.push_back("save-slot window"); };
        hooks.quit = [this] { heard.push_back("quit"); };
        hooks.setTitle = [this](const std::string& title) { titles.push_back(title); };
        hooks.report = [this](int token) { tokens.push_back(token); };
        menu = new cGameMainMenu(hooks);
        menu->Motion().SetPlayer(new cTimedMotion());
        for (const char* event : {cGameMainMenu::kOnGame, cGameMainMenu::kOnOptions, cGameMainMenu::kOnHighScore,
                                  cGameMainMenu::kOnHelp, cGameMainMenu::kOnProfile, cGameMainMenu::kOnChangeProfile})
            menu->BindEvent(event, events.Handler(event));
        menu->Show();
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Step(0.05f);
    }
    std::string Heard() {
        std::string text;
        for (const std::string& s : heard)
            text += (text.empty() ? "" : " ") + s;
        heard.clear();
        return text;
    }
    std::string WelcomeLine() const {
        auto* text = dynamic_cast<cGameText*>(menu->GetWelcomeText());
        return text ? ToUtf8(text->GetTextVisual().GetText()) : "(none)";
    }
    void TypeInto(const std::string& text) {
        Type(text);
        Frames(1);
    }

    static sPoint ButtonAt(const std::string& name) {
        for (const sMenuButton& b : kMenuButtons)
            if (name == b.name)
                return b.at;
        ADD_FAILURE() << "no button " << name;
        return kNowhere;
    }

    cProfileManager* profiles = nullptr;
    cGameMainMenu* menu = nullptr;
    cAnswers events;
    std::vector<std::string> heard;
    std::vector<std::string> titles;
    std::vector<int> tokens;
};

TEST_F(MainMenuTest, EachButtonReportsItsEventWindowAndToken) {
    ASSERT_TRUE(profiles->CreateProfile(u"Ola"));
    ASSERT_TRUE(profiles->SelectProfile(u"Ola", true));
    cCheatManager::Instance()->SetEnabled(true, false, false);
    OpenMenu();
    // Cheat mode on at the first working state of a run tells the player.
    CloseMessageBoxes();
    Settle();
    ASSERT_EQ(menu->GetParent(), camera);
    ASSERT_TRUE(menu->IsEnabled()) << "with a profile the first start asks nothing";
    ASSERT_EQ(manager->GetModalTop(), menu);
    events.Take();
    struct sCase {
        const char* button;
        const char* event;  // the game's event, or ""
        const char* window; // the hook that ran, or ""
        int token;          // 0: none
    };
    const sCase cases[] = {
        {"options", "on_options", "options window", 1000023},
        {"high_score", "on_high_score", "", 1000025},
        {"help", "on_help", "", 1000030},
        {"text_profile_select", "on_profile", "profile window", 1000024},
        {"subscribe", "", "", 1000011},
        {"more_games", "", "", 1000010},
        {"jump", "", "save-slot window", 0},
        {"start", "on_game", "", 1000022},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.button);
        tokens.clear();
        Click(ButtonAt(c.button));
        Frames(8); // "start" waits for its 0.3 s animation
        EXPECT_EQ(events.Take(), c.event);
        EXPECT_EQ(Heard(), c.window);
        EXPECT_EQ(tokens, c.token ? std::vector<int>{c.token} : std::vector<int>{});
    }
    EXPECT_EQ(Opened(), std::vector<std::string>{std::string(cLinks::kShortenerBase) + cLinks::GetShortName() + "-More"})
        << "more games opens its link through the safe opener";
    // "cheats" switches cheat mode off again, and the save slots' button goes with it.
    Click(ButtonAt("cheats"));
    EXPECT_FALSE(cCheatManager::Instance()->IsEnabled());
    EXPECT_FALSE(menu->FindDescendant("jump")->IsVisible());
}

TEST_F(MainMenuTest, StartDisablesTheMenuUntilTheGameEventFires) {
    ASSERT_TRUE(profiles->CreateProfile(u"Ola"));
    ASSERT_TRUE(profiles->SelectProfile(u"Ola", true));
    OpenMenu();
    events.Take();
    Click(ButtonAt("start"));
    EXPECT_FALSE(menu->IsEnabled());
    EXPECT_TRUE(menu->IsStartRequested());
    EXPECT_EQ(events.Take(), "") << "not before the animation has ended";
    Click(ButtonAt("start")); // a second click finds a disabled menu
    Frames(10);
    EXPECT_EQ(events.Take(), "on_game");
    EXPECT_TRUE(menu->IsEnabled());
    EXPECT_EQ(tokens, std::vector<int>{cGameMainMenu::kStartToken});
}

TEST_F(MainMenuTest, QuitAsksAndOnlyYesQuits) {
    ASSERT_TRUE(profiles->CreateProfile(u"Ola"));
    ASSERT_TRUE(profiles->SelectProfile(u"Ola", true));
    OpenMenu();
    Click(ButtonAt("quit"));
    ASSERT_TRUE(YesNoBox()->IsOpen());
    Click(kNoButton);
    Settle();
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(manager->GetModalTop(), menu);
    Click(ButtonAt("quit"));
    Click(kYesButton);
    Settle();
    EXPECT_EQ(Heard(), "quit");
}

TEST_F(MainMenuTest, CheatButtonsAreHiddenWithoutCheatMode) {
    OpenMenu();
    EXPECT_FALSE(menu->FindDescendant("cheats")->IsVisible());
    EXPECT_FALSE(menu->FindDescendant("jump")->IsVisible());
}

// The first usable frame with no profile asks for a name; Enter with a new
// name makes the profile current and the welcome line names it.
TEST_F(MainMenuTest, FirstStartAsksForANameOnceAndWelcomesThePlayer) {
    OpenMenu();
    ASSERT_TRUE(EditBox()->IsOpen()) << "no profile: the name entry opens";
    EXPECT_TRUE(menu->IsEnabled());
    events.Take();
    TypeInto("Mia");
    Tap(kKeyEnter);
    Frames(3);
    EXPECT_EQ(profiles->GetCurrentName(), u"Mia");
    EXPECT_NE(WelcomeLine().find("Mia"), std::string::npos);
    EXPECT_EQ(WelcomeLine(), ToUtf8(menu->WelcomeText(u"Mia")));
    EXPECT_EQ(events.Take(), "on_change_profile");
    // With the player removed the line names nobody (no "Welcome, !").
    ASSERT_TRUE(profiles->DeleteProfile(u"Mia"));
    Frames(3);
    EXPECT_EQ(WelcomeLine(), "");
    EXPECT_EQ(events.Take(), "on_change_profile");
    ASSERT_TRUE(profiles->CreateProfile(u"Mia"));
    ASSERT_TRUE(profiles->SelectProfile(u"Mia", true));
    // A later show is usable at once and never asks again.
    menu->Close();
    Frames(3);
    menu->Show();
    Frames(3);
    EXPECT_TRUE(menu->IsEnabled());
    EXPECT_FALSE(EditBox()->IsOpen());
}

TEST_F(MainMenuTest, NameEntryOkIsEnabledOnlyForANameThatMakesANewProfile) {
    ASSERT_TRUE(profiles->CreateProfile(u"Ola")); // a player, but none current
    OpenMenu();
    ASSERT_TRUE(EditBox()->IsOpen());
    cGameObject* ok = EditBox()->FindByPath(cEditBoxDialog::kOkPath);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->IsEnabled()) << "empty";
    TypeInto("Ola");
    EXPECT_FALSE(ok->IsEnabled()) << "taken";
    Click(kOkButton);
    EXPECT_TRUE(EditBox()->IsOpen());
    // Enter answers for any text; a taken name asks again with the text kept.
    Tap(kKeyEnter);
    Frames(2);
    EXPECT_TRUE(EditBox()->IsOpen());
    EXPECT_EQ(EditBox()->GetFieldText(), "Ola");
    EXPECT_TRUE(profiles->GetCurrentName().empty());
    TypeInto("f");
    EXPECT_TRUE(ok->IsEnabled()) << "Olaf is new";
    Click(kOkButton);
    Frames(2);
    EXPECT_EQ(profiles->GetCurrentName(), u"Olaf");
    std::vector<wstring16> names;
    profiles->GetProfileNames(names);
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(MainMenuTest, CancellingTheNameEntryOffersToQuit) {
    OpenMenu();
    ASSERT_TRUE(EditBox()->IsOpen());
    Click(kCancelButton);
    Settle();
    ASSERT_TRUE(YesNoBox()->IsOpen()) << "cancel asks whether to quit";
    Click(kNoButton);
    Settle();
    EXPECT_TRUE(EditBox()->IsOpen()) << "No asks for the name again";
    EXPECT_EQ(Heard(), "");
    Click(kCancelButton);
    Settle();
    Click(kYesButton);
    Settle();
    EXPECT_EQ(Heard(), "quit");
    EXPECT_TRUE(profiles->GetCurrentName().empty());
}

TEST_F(MainMenuTest, ConsoleWordSwitchesCheatModeOnAndIsNeverLogged) {
    ASSERT_TRUE(profiles->CreateProfile(u"Ola"));
    ASSERT_TRUE(profiles->SelectProfile(u"Ola", true));
    OpenMenu();
    cGameEditBox* console = menu->GetConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->IsVisible());
    EXPECT_EQ(console->GetMaxLength(), cGameMainMenu::kConsoleMaxLength);
    struct sCase {
        const char* typed;
        bool on;
    };
    const sCase cases[] = {
        {"pondwick", true}, {"xpondwick", true}, {"Pondwick", false}, {"pondwic", false}, {"xxpondwick", false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.typed);
        cCheatManager::Instance()->SetEnabled(false, false, false);
        titles.clear();
        test::LogCapture log;
        Tap(kKeyF1);
        ASSERT_TRUE(console->IsVisible());
        EXPECT_EQ(console->GetText(), u"");
        TypeInto(c.typed);
        Tap(kKeyEnter);
        EXPECT_FALSE(console->IsVisible());
        EXPECT_EQ(cCheatManager::Instance()->IsEnabled(), c.on);
        EXPECT_EQ(titles, c.on ? std::vector<std::string>{"Cheat mode"} : std::vector<std::string>{});
        EXPECT_FALSE(log.Contains("pondwic")) << "the typed text stays out of the log";
        EXPECT_TRUE(log.Contains("The console took an entry"));
    }
    // F1 twice shows and hides it, and a show starts empty.
    Tap(kKeyF1);
    TypeInto("abc");
    Tap(kKeyF1);
    EXPECT_FALSE(console->IsVisible());
    Tap(kKeyF1);
    EXPECT_TRUE(console->IsVisible());
    EXPECT_EQ(console->GetText(), u"");
}

} // namespace

// The rating button opens the prompt over the menu. Rating opens the rating
// link and takes the button away for good; "no" and "later" keep it.
// Where the desktop cannot open a link the player is told, and shown the
// address to type into a browser.
TEST_F(MainMenuTest, ALinkTheDesktopCannotOpenIsShownToThePlayer) {
    ASSERT_TRUE(profiles->CreateProfile(u"Ola"));
    ASSERT_TRUE(profiles->SelectProfile(u"Ola", true));
    OpenMenu();
    SetShellOpener(&FailOpen);
    Click(ButtonAt("more_games"));
    Settle();
    const std::string link = std::string(cLinks::kShortenerBase) + cLinks::GetShortName() + "-More";
    ASSERT_EQ(Opened(), std::vector<std::string>{link});
    ASSERT_TRUE(OkBox()->IsOpen()) << "not only a log line";
    auto* text = dynamic_cast<cGameText*>(OkBox()->FindByPath(cMessageBoxOk::kTextPath));
    ASSERT_NE(text, nullptr);
    EXPECT_NE(ToUtf8(text->GetTextVisual().GetText()).find(link), std::string::npos);
    EXPECT_TRUE(m_log->Contains("No opener could be started for: " + link));
    Click(kOkButton);
    Settle();
    EXPECT_EQ(manager->GetModalTop(), menu);
}

TEST_F(MainMenuTest, RatingButtonOpensThePromptAndOnlyRatingHidesIt) {
    ASSERT_TRUE(profiles->CreateProfile(u"Ola"));
    ASSERT_TRUE(profiles->SelectProfile(u"Ola", true));
    OpenMenu();
    cGameObject* rating = menu->FindDescendant("rating");
    ASSERT_NE(rating, nullptr);
    ASSERT_FALSE(Near(At(kPromptMark.x, kPromptMark.y), Channels(kTargetArgb))) << "no prompt before the click";
    struct sCase {
        const char* answer;
        sPoint at;
        bool buttonStays;
        bool linkOpened;
    };
    const sCase cases[] = {
        {"no", kRateNo, true, false},
        {"later", kRateLater, true, false},
        {"rate", kRateNow, false, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.answer);
        tokens.clear();
        Opened().clear();
        Click(ButtonAt("rating"));
        Frames(3);
        EXPECT_TRUE(cRatePromptState::Instance()->IsActive());
        EXPECT_TRUE(Near(At(kPromptMark.x, kPromptMark.y), Channels(kTargetArgb))) << "the prompt is drawn";
        EXPECT_EQ(tokens, std::vector<int>{cGameMainMenu::kRatingToken});
        // A second click on the menu under the prompt opens nothing more.
        Click(ButtonAt("rating"));
        EXPECT_EQ(tokens.size(), 1u);
        Click(c.at);
        Frames(4);
        Settle();
        EXPECT_FALSE(cRatePromptState::Instance()->IsActive());
        EXPECT_FALSE(Near(At(kPromptMark.x, kPromptMark.y), Channels(kTargetArgb))) << "the prompt has gone";
        EXPECT_EQ(rating->IsVisible(), c.buttonStays);
        EXPECT_EQ(menu->FindDescendant("rating_label")->IsVisible(), c.buttonStays) << "the label goes with its button";
        EXPECT_EQ(Opened(), c.linkOpened ? std::vector<std::string>{std::string(cLinks::kShortenerBase) +
                                                                    cLinks::GetShortName() + "-Rate"}
                                         : std::vector<std::string>{});
        EXPECT_EQ(manager->GetModalTop(), menu);
    }
    // The next show of the menu still knows the player rated.
    menu->Close();
    Settle();
    menu->Show();
    Frames(3);
    EXPECT_FALSE(rating->IsVisible());
    EXPECT_FALSE(menu->FindDescendant("rating_label")->IsVisible());
}
