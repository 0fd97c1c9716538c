// The global panel on a panel scene the test writes, with the player "Ann"
// current: the texts follow her profile, the income is paid every 30
// seconds without wrapping, the countdown to ten million, the gain popup,
// the build button, and the input gate.
#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Config.h"
#include "engine/core/Singleton.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileManager.h"
#include "game/progress/GameProfile.h"
#include "game/ui/GlobalPanel.h"
#include "game/ui/PlayerGate.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// Every test gets its own singletons, folders and panel. The scene files have to be on disk before
// the folder is added as a resource, and the panel is made last, when its scene can be found.
class GlobalPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Singletons left by an earlier test would bring their scenes and profiles along, so they
        // go before anything is set up.
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        test::MakeDirs(m_dir / "data");
        // The last three numbers of a local matrix are the position. Slot 1 stands at 100, 10 with
        // its helper 5, 50 further on, which puts a bubble at 105, 60. Slot 4 at 400, 10 with a
        // helper at -5, 60 gives 395, 70. The tests below rely on these sums.
        test::WriteFile(m_dir / "data/global_panel.rscene", R"(<global_panel><object name="line">
          <object name="income"/><object name="money_icon"><object name="money"/></object>
          <object name="time"/><object name="research_points"/><object name="arrow"/><object name="bubble"/>
          <object name="dollar"><object name="money"/></object><object name="build"/>
          <object name="panel">
            <object name="character_1" local="1 0 0 0 1 0 0 0 1 100 10 0"><object name="dialog_helper" local="1 0 0 0 1 0 0 0 1 5 50 0"/></object>
            <object name="character_2" local="1 0 0 0 1 0 0 0 1 200 10 0"/>
            <object name="character_3" local="1 0 0 0 1 0 0 0 1 300 10 0"/>
            <object name="character_4" local="1 0 0 0 1 0 0 0 1 400 10 0"><object name="dialog_helper" local="1 0 0 0 1 0 0 0 1 -5 60 0"/></object>
          </object></object>
          <object name="menu"/></global_panel>)");
        // Five characters for four slots, so that one can be left over.
        test::WriteFile(m_dir / "data/characters.rscene", R"(<characters><object name="guide"/><object name="cook"/>
          <object name="maid"/><object name="boss"/><object name="pilot"/></characters>)");
        cSceneManager::Instance(); // scenes are a resource type from here on
        // The relative path works because m_cwd has made the test's own folder the current one.
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
        // The engine directory is a second temporary folder, which keeps it apart from the scene
        // files.
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, m_home.Path());
        // An applier that does nothing, so that selecting a player does not change the display
        // during a test.
        cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
        panel = new cGlobalPanel(cGlobalPanel::kFormName, nullptr);
        panel->SetParent(cSceneManager::Instance()->GetCamera(), false);
    }
    void TearDown() override {
        // The gate is shared by the whole program, and a test's hook may hold a reference to a
        // local variable that is gone by now. It is cleared before anything else is taken down.
        cPlayerGate::Clear();
        m_log.reset();
        SingletoneBase::DestroyAll();
    }
    // Makes "Ann" (or another player) current.
    cGameProfile* Player(const std::u16string& name = u"Ann") {
        cProfileManager* profiles = cProfileManager::Instance();
        // Init runs with the first player, and a second player is added to the same manager. Tests
        // that change players stop using the first pointer once the second is selected.
        if (!m_initialised) {
            EXPECT_TRUE(profiles->Init(&CreateGameProfile, nullptr, 10, 0));
        }
        m_initialised = true;
        EXPECT_TRUE(profiles->CreateProfile(name));
        EXPECT_TRUE(profiles->SelectProfile(name, false));
        return cGameProfile::s_current;
    }
    // The path must exist in the scene: the object found is used without a check.
    std::string Text(const std::string& path) const { return panel->FindByPath(path)->Properties().GetString("text"); }
    // Income comes first and the scene second, so a gain noticed in the first call can already be
    // taken up by the scene in the same frame.
    void Frame(float dt) {
        panel->UpdateIncome(dt);
        cSceneManager::Instance()->Update(dt);
    }

    test::TempDir m_dir;
    // Has to stand below m_dir, whose path it is built from. Members are destroyed in reverse, so
    // the current folder is left before the temporary one is removed.
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    test::TempDir m_home;
    std::unique_ptr<test::LogCapture> m_log;
    cGlobalPanel* panel = nullptr;
    bool m_initialised = false;
};

struct sPayments {
    int count = 0;
    // The object that comes with the event does not matter here, just how often it is raised.
    void On(cGameObject*) { ++count; }
};

// The player is set as s_current but is unknown to the profile manager, and that must not be
// enough. With 29 seconds on the timer, 5 more would pass 30 and pay 10, so an untouched timer and
// a wealth of 0 show that nothing ran.
TEST_F(GlobalPanelTest, WithoutAPlayerNothingRuns) {
    cGameProfile orphan; // a profile that is not the manager's current player
    orphan.m_incomeTimer = 29.0f;
    orphan.m_totalIncome = 10;
    cGameProfile::s_current = &orphan;
    panel->UpdateIncome(5.0f);
    EXPECT_EQ(orphan.m_incomeTimer, 29.0f);
    EXPECT_EQ(orphan.m_wealth, 0);
    EXPECT_EQ(Text("line/money_icon/money"), "");
}

// The payment needs more than 30 seconds, not just 30. After 30.0 and then 0.5 the timer stands at
// 30.5: one payment of 250 is made and 0.5 is carried over, so no time is lost between payments.
TEST_F(GlobalPanelTest, TheIncomeIsPaidOnlyPastThirtySecondsAndKeepsTheRest) {
    cGameProfile* ann = Player();
    sPayments payments;
    panel->BindEvent(cGlobalPanel::kIncreaseIncomeEvent, MakeDelegate(&payments, &sPayments::On));
    ann->m_totalIncome = 250;
    ann->m_wealth = 1000;
    panel->UpdateIncome(30.0f); // exactly 30: not yet
    EXPECT_EQ(ann->m_wealth, 1000);
    EXPECT_EQ(payments.count, 0);
    panel->UpdateIncome(0.5f);
    EXPECT_EQ(ann->m_wealth, 1250);
    EXPECT_EQ(payments.count, 1);
    EXPECT_FLOAT_EQ(ann->m_incomeTimer, 0.5f);
    // No time passes in this call, it just lets the texts catch up with the payment.
    panel->UpdateIncome(0.0f);
    EXPECT_EQ(Text("line/money_icon/money"), "1250");
    EXPECT_EQ(Text("line/income"), "250");

    // Near the top of the range the money stops there.
    ann->m_wealth = INT_MAX - 100;
    // 29.9 and 0.2 pass the 30 seconds, and 250 on top of INT_MAX - 100 would go 150 too far. The
    // sum must stop at INT_MAX instead of turning negative.
    ann->m_incomeTimer = 29.9f;
    panel->UpdateIncome(0.2f);
    EXPECT_EQ(ann->m_wealth, INT_MAX);
}

// The time left is the number of payments still needed times 30 seconds, less what the timer
// already holds. From nothing, 10,000,000 at 1000 each takes 10,000 payments or 300,000 seconds,
// which is 83:20:00. With one payment to go and 10 seconds on the timer, 20 are left.
TEST_F(GlobalPanelTest, TheCountdownToTenMillion) {
    cGameProfile* ann = Player();
    const struct {
        const char* what;
        int32_t wealth, income;
        float timer;
        const char* text;
    } cases[] = {
        {"from nothing", 0, 1000, 0.0f, "83:20:00"},
        {"one payment short", 9999000, 1000, 10.0f, "0:00:20"},
        {"minutes and seconds", 9990000, 1000, 0.0f, "0:05:00"},
        {"past the target", 12000000, 1000, 0.0f, "0:00:00"},
        // Without income toward it the line keeps what it last showed.
        {"no income", 500, 0, 0.0f, "0:00:00"},
        {"losing money", 500, -40, 0.0f, "0:00:00"},
        {"income again", 9990000, 1000, 0.0f, "0:05:00"},
    };
    // The order of the cases matters, because the two without a positive income expect the text
    // left by the case before them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ann->m_wealth = c.wealth;
        ann->m_totalIncome = c.income;
        ann->m_incomeTimer = c.timer;
        panel->UpdateIncome(0.0f);
        EXPECT_EQ(Text("line/time"), c.text);
    }
    // 43,261.9 seconds: the fraction is cut off, not rounded. The hours are not padded, and a
    // negative time reads as zero.
    EXPECT_EQ(cGlobalPanel::FormatCountdown(3600.0 * 12 + 61.9), "12:01:01");
    EXPECT_EQ(cGlobalPanel::FormatCountdown(-5.0), "0:00:00");
}

// Without income the line keeps its last countdown, but only for the player
// who had it: shown for a player with none, it goes back to the scene's own.
TEST_F(GlobalPanelTest, APlayerWithoutIncomeDoesNotSeeTheCountdownOfThePlayerBefore) {
    cGameProfile* ann = Player();
    ann->m_totalIncome = 1000;
    panel->Show();
    panel->UpdateIncome(0.0f);
    ASSERT_EQ(Text("line/time"), "83:20:00");
    // Bob starts without income, so no new countdown is worked out for him and nothing but a reset
    // could remove Ann's text.
    Player(u"Bob");
    panel->Show();
    panel->UpdateIncome(0.0f);
    EXPECT_EQ(Text("line/time"), "");
}

// The gain is the difference to the income last seen for the same player. The first frames just
// take 100 as the starting point, and the rise to 160 then shows 60.
TEST_F(GlobalPanelTest, ARiseOfIncomeShowsItsGainOnceForThePlayerWhoHadIt) {
    cGameProfile* ann = Player();
    ann->m_totalIncome = 100;
    panel->Show();
    Frame(0.1f);
    Frame(0.1f);
    ASSERT_EQ(panel->GetState(), cGameForm::kWorking);
    EXPECT_EQ(Text("line/dollar/money"), ""); // what she had is no gain

    ann->m_totalIncome = 160;
    Frame(0.1f);
    EXPECT_EQ(Text("line/dollar/money"), "60");
    // The text is emptied by hand, so that showing the same gain a second time would be noticed.
    panel->FindByPath("line/dollar/money")->Properties().SetByName("text", "");
    Frame(0.1f);
    EXPECT_EQ(Text("line/dollar/money"), "");

    // Another player's income is where the display starts again.
    cGameProfile* bob = Player(u"Bob");
    bob->m_totalIncome = 900;
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(Text("line/dollar/money"), "");
}

TEST_F(GlobalPanelTest, TheBuildButtonShowsFromTheThirdLocationWithACup) {
    cGameProfile* ann = Player();
    // The first number is the one location that holds a cup, and 0 stands for no results at all. A
    // single cup at location 3 is enough, with none on the locations before it.
    for (const auto& [highest, shown] : {std::pair{0, false}, {2, false}, {3, true}, {7, true}}) {
        ann->m_locationResults.clear();
        if (highest > 0)
            ann->m_locationResults["location" + std::to_string(highest)].m_cup = 1;
        // The button is decided when the panel shows, so Show is called again for every case.
        panel->Show();
        EXPECT_EQ(panel->FindByPath("line/build")->IsVisible(), shown) << highest;
    }
}

// OnInput returns true when the panel takes the input for itself. Without a hook the player counts
// as having control, so the first call lets the input pass.
TEST_F(GlobalPanelTest, ThePanelSwallowsClicksWhileThePlayerHasNoControl) {
    Player();
    EXPECT_FALSE(panel->OnInput());
    bool allowed = false;
    cPlayerGate::sHooks hooks;
    // The hook reads the variable by reference, so changing it below changes the answer without
    // another Install.
    hooks.controlAllowed = [&] { return allowed; };
    cPlayerGate::Install(hooks);
    EXPECT_TRUE(panel->OnInput());
    allowed = true;
    EXPECT_FALSE(panel->OnInput());
    // The scene marks neither the arrow nor the bubble as hidden, so the panel must have hidden
    // them itself.
    EXPECT_TRUE(panel->FindByPath("line/arrow") && !panel->FindByPath("line/arrow")->IsVisible());
    EXPECT_FALSE(panel->FindByPath("line/bubble")->IsVisible());
}

// A name's place in the list decides its slot, even if the scene lacks it. "ghost" uses up the
// third slot, so "maid" stands in the fourth at x = 400 and not in the third at 300. The side
// follows the slot too: "_r" for the first two, "_l" for the fourth.
TEST_F(GlobalPanelTest, EnabledCharactersTakeTheSlotsInOrder) {
    cGameProfile* ann = Player();
    // "ghost" is not in the scene; "boss" finds no fifth slot.
    ann->m_enabledCharacters = {"guide", "cook", "ghost", "maid", "boss"};
    panel->Show();
    cSceneManager::Instance()->UpdateObject(panel);
    panel->RefreshCharacters();
    const struct {
        const char* name;
        bool shown;
        const char* side;
        float x;
    } cases[] = {
        {"guide", true, "_r", 100}, {"cook", true, "_r", 200}, {"maid", true, "_l", 400},
        {"boss", false, "", 0},     {"pilot", false, "", 0},   {"ghost", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panel->GetCharacterSide(c.name), c.side);
        // "ghost" has no object under line/chars, so for it the empty side is all there is to
        // check.
        cGameObject* character = panel->FindByPath(std::string("line/chars/") + c.name);
        if (!character)
            continue;
        EXPECT_EQ(character->IsVisible(), c.shown);
        if (c.shown) {
            const cVector3 at = character->GetTransform().GetWorldMatrix().GetTranslation();
            EXPECT_FLOAT_EQ(at.x, c.x);
            EXPECT_FLOAT_EQ(at.z, cGlobalPanel::kCharacterDepth);
        }
    }
}

// A request made before the panel works is kept and carried out later. The bubbles are asked for
// in another order than the slots, so each has to find its place by its character's name.
TEST_F(GlobalPanelTest, BubblesAskedForBeforeThePanelWorksShowOnceItDoes) {
    cGameProfile* ann = Player();
    // All four names are in the scene this time, so "boss" gets the fourth slot.
    ann->m_enabledCharacters = {"guide", "cook", "maid", "boss"};
    cGameObject* camera = cSceneManager::Instance()->GetCamera();
    auto* first = new cGameForm("bubble_1", camera);
    auto* second = new cGameForm("bubble_2", camera);
    auto* stray = new cGameForm("bubble_3", camera);
    panel->Show();
    panel->ShowCharacterBubble(second, "boss");
    panel->ShowCharacterBubble(first, "guide");
    panel->ShowCharacterBubble(stray, "pilot"); // not shown: no bubble
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible());
    // Three frames at most, so a panel that never gets to work fails the check below instead of
    // looping forever.
    for (int i = 0; i < 3 && panel->GetState() != cGameForm::kWorking; ++i)
        Frame(0.1f);
    ASSERT_EQ(panel->GetState(), cGameForm::kWorking);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());
    EXPECT_FALSE(stray->IsVisible());
    const cVector3 guide = first->GetTransform().GetWorldMatrix().GetTranslation();
    // The slot's place plus its helper's: 100 + 5 and 10 + 50.
    EXPECT_FLOAT_EQ(guide.x, 105.0f);
    EXPECT_FLOAT_EQ(guide.y, 60.0f);
    EXPECT_FLOAT_EQ(guide.z, cGlobalPanel::kBubbleDepth);
    const cVector3 boss = second->GetTransform().GetWorldMatrix().GetTranslation();
    // The helper of the fourth slot lies to the left: 400 - 5, and 10 + 60.
    EXPECT_FLOAT_EQ(boss.x, 395.0f);
    EXPECT_FLOAT_EQ(boss.y, 70.0f);
}

} // namespace

