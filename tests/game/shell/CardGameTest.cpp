// The card game on the device: pairs found with the pointer vanish, others
// turn back, the last pair wins and calls the script back once; clicks
// while a pair turns are ignored; stacked cards turn only as many as the
// pair needs; values are compared as exact text; skip and menu.
#include <string>

#include "game/shell/CardGame.h"
#include "game/shell/DialogManager.h"
#include "game/shell/ScriptedScreenFunctions.h"
#include "tests/game/shell/ScreenFixture.h"

namespace {

// The nine numbers before the position are an identity rotation, so a card lands unrotated at (x,
// y, 0). The holder text goes in as raw XML: it has to be well formed, and an empty string gives a
// card without any child.
std::string Card(const std::string& name, int x, int y, const std::string& holder) {
    return "<geometry name=\"" + name + "\" model=\"m.card\" collision=\"m.card\" local=\"1 0 0 0 1 0 0 0 1 " +
           std::to_string(x) + " " + std::to_string(y) + " 0\">" + holder + "</geometry>";
}
// The value sits on a child object that repeats the card's name, not on the geometry itself. The
// fixed y of 20 puts these cards in one row, which the tests click at y 24.
std::string Valued(const std::string& name, int x, const std::string& value) {
    return Card(name, x, 20, "<object name=\"" + name + "\" card=\"" + value + "\"/>");
}
// The nesting matters: the skip test finds its buttons by the paths "back/interface/skip" and
// "back/interface/menu".
const std::string kButtons = R"(<object name="back"><object name="interface"><object name="skip"/><object name="menu"/></object></object>)";

class CardGameTest : public ScreenFixture {
protected:
    // Each scene's root element bears the name of its file, and that same name is what Start
    // passes on.
    void SetUp() override {
        ScreenFixture::SetUp();
        // Three pairs in a row, x 2..60.
        test::WriteFile(m_dir / "data/cards.rscene",
                        "<cards>" + kButtons + Valued("card_11", 2, "sun") + Valued("card_12", 12, "sun") +
                            Valued("card_21", 22, "moon") + Valued("card_22", 32, "moon") +
                            Valued("card_31", 42, "star") + Valued("card_32", 52, "star") + "</cards>");
        // Three cards on one spot, then a fourth.
        test::WriteFile(m_dir / "data/stacked.rscene",
                        "<stacked>" + kButtons + Valued("card_11", 2, "a") + Valued("card_21", 2, "b") +
                            Valued("card_31", 2, "a") + Valued("card_32", 22, "b") + "</stacked>");
        // Values as exact text: "1" is not "01"; a missing holder and a
        // holder without a value both read "", and "x" has no partner.
        test::WriteFile(m_dir / "data/values.rscene",
                        "<values>" + kButtons + Valued("card_11", 2, "1") + Valued("card_12", 12, "01") +
                            Card("card_21", 22, 20, "") + Card("card_22", 32, 20, "<object name=\"card_22\"/>") +
                            Valued("card_31", 42, "x") + "</values>");
        // The effect scene the cards need for hiding; the first test looks for it as the child
        // "sfx" of each card.
        test::WriteFile(m_dir / "data/minigame_hide_sfx.rscene",
                        R"(<minigame_hide_sfx><object name="spark"/></minigame_hide_sfx>)");
        Open(kModels);
    }

    // Names "done" as the script function to call back and returns a game that already takes
    // clicks. The tests never delete the game themselves.
    cCardGame* Start(const std::string& scene) {
        cCardGame* game = ShowCardGame(scene, script, "done");
        Step(); // the appear phase has no animation: working from the next update
        return game;
    }
    static cGameObject* CardOf(cCardGame* game, const std::string& name) { return game->FindChild(name); }
    // Turns two cards and waits until they were compared.
    void TurnPair(cCardGame* game, float x1, float x2) {
        // The two x values must hit different cards, as a second click on the first card does not
        // complete a pair.
        Click(x1, 24);
        Click(x2, 24);
        // Checked before the wait, which would otherwise succeed at once when a click had missed.
        // The wait ends for a match and a mismatch alike, so callers tell them apart by whether
        // the cards are still enabled.
        EXPECT_TRUE(game->IsPairChosen());
        EXPECT_TRUE(StepUntil([&] { return !game->IsPairChosen(); }));
    }
};

TEST_F(CardGameTest, MatchingPairsVanishAndTheLastOneWinsAndCallsBackOnce) {
    cCardGame* game = Start("cards");
    // Fatal on purpose: with no cards the loop below would check nothing and still pass.
    ASSERT_EQ(game->GetCards().size(), 6u);
    EXPECT_EQ(game->GetState(), cGameForm::kWorking);
    EXPECT_EQ(shown, std::vector<std::string>{"cards"});
    for (cGameObject* card : game->GetCards())
        EXPECT_NE(card->FindChild("sfx"), nullptr) << card->GetName() << " carries the hide effect";

    // Cards stand 10 apart from x 2, so x 6 is 4 into card_11, and 16, 26, 36, 46 and 56 hit the
    // next five in turn.
    Click(6, 24);
    EXPECT_EQ(game->GetFirstCard(), CardOf(game, "card_11"));
    EXPECT_TRUE(cCardGame::IsPlayingAnimation(CardOf(game, "card_11"), "turn_1"));
    Click(16, 24);
    EXPECT_EQ(game->GetSecondCard(), CardOf(game, "card_12"));
    Click(26, 24);
    EXPECT_FALSE(cCardGame::IsPlayingAnimation(CardOf(game, "card_21"), "turn_1"))
        << "no card turns while a pair waits to be compared";
    EXPECT_TRUE(StepUntil([&] { return !game->IsPairChosen(); }));
    // Removed cards are disabled but stay in the scene, so they can still be found by name while
    // "hide" plays.
    for (const char* name : {"card_11", "card_12"}) {
        EXPECT_FALSE(CardOf(game, name)->IsEnabled()) << name;
        EXPECT_TRUE(cCardGame::IsPlayingAnimation(CardOf(game, name), "hide")) << name;
    }

    Click(6, 24);
    EXPECT_EQ(game->GetFirstCard(), nullptr) << "a removed card cannot be chosen";
    TurnPair(game, 26, 36);
    EXPECT_FALSE(game->IsFinished());
    TurnPair(game, 46, 56);
    // Finishing and closing are separate steps: the last comparison sets the finished flag and
    // starts "win", while the state stays working and the callback is still to come.
    EXPECT_TRUE(game->IsFinished());
    EXPECT_TRUE(cCardGame::IsPlayingAnimation(game, "win"));
    EXPECT_EQ(m_log->Count(cMiniGameWindow::kWonLine), 1) << "one round, one won line";
    EXPECT_EQ(game->GetState(), cGameForm::kWorking) << "the window waits for \"win\"";
    EXPECT_EQ(Callbacks(), 0);

    EXPECT_TRUE(StepUntil([&] { return game->GetState() == cGameForm::kClosed; }));
    EXPECT_EQ(Callbacks(), 1);
    EXPECT_EQ(closed, std::vector<std::string>{"cards"});
    Step();
    Step();
    EXPECT_EQ(Callbacks(), 1) << "the window stays closed and calls back once";
}

TEST_F(CardGameTest, DifferentCardsTurnBackAndTheFirstCardCannotBeTakenTwice) {
    cCardGame* game = Start("cards");
    Click(6, 24);
    // The repeated click must leave card_11 as the first card, so that the click at x 26 completes
    // a sun and moon pair.
    Click(6, 24);
    EXPECT_FALSE(game->IsPairChosen()) << "the first card again is no second card";
    Click(26, 24);
    EXPECT_TRUE(StepUntil([&] { return !game->IsPairChosen(); }));
    for (const char* name : {"card_11", "card_21"}) {
        EXPECT_TRUE(CardOf(game, name)->IsEnabled()) << name;
        EXPECT_TRUE(cCardGame::IsPlayingAnimation(CardOf(game, name), "turn_2")) << name;
    }
    // The first place has to be free again, or the next click would be compared with a card
    // already turned back.
    EXPECT_EQ(game->GetFirstCard(), nullptr);
}

TEST_F(CardGameTest, OneClickOnStackedCardsTurnsOnlyThePair) {
    cCardGame* game = Start("stacked");
    // All three cards at x 2 lie under this one click. The first two in scene order, "a" and "b",
    // fill the pair; card_31 also holds "a" and would match card_11, yet it must be left alone.
    Click(6, 24);
    EXPECT_EQ(game->GetFirstCard(), CardOf(game, "card_11"));
    EXPECT_EQ(game->GetSecondCard(), CardOf(game, "card_21"));
    EXPECT_FALSE(cCardGame::IsPlayingAnimation(CardOf(game, "card_31"), "turn_1"))
        << "a third card would stay turned for ever";
    EXPECT_TRUE(StepUntil([&] { return !game->IsPairChosen(); }));
    EXPECT_TRUE(CardOf(game, "card_31")->IsEnabled());
}

TEST_F(CardGameTest, ValuesMatchAsExactTextAndUnpairableValuesAreLogged) {
    cCardGame* game = Start("values");
    // card_21 has no holder at all, while card_22 has one without the attribute; the pair turned
    // further down shows that both count as the same value.
    EXPECT_EQ(cCardGame::ValueOf(CardOf(game, "card_21")), "");
    // Logged at the start, before any click. "x" occurs once and so is left over, whereas the
    // empty value occurs twice and pairs up.
    EXPECT_TRUE(m_log->Contains("value \"x\" cannot all be paired"));
    EXPECT_FALSE(m_log->Contains("value \"\" cannot"));
    TurnPair(game, 6, 16);
    EXPECT_TRUE(CardOf(game, "card_11")->IsEnabled()) << "\"1\" and \"01\" differ";
    TurnPair(game, 26, 36);
    EXPECT_FALSE(CardOf(game, "card_21")->IsEnabled()) << "two empty values match";
    // Only the two empty cards are gone; "1", "01" and "x" remain, and no two of them match.
    EXPECT_FALSE(game->IsFinished());
}

TEST_F(CardGameTest, SkipClosesWithoutWinAndCallsBackMenuLeavesWithoutCallback) {
    cCardGame* game = Start("cards");
    // The buttons have no geometry to hit with the pointer, so the event is fired on them
    // directly.
    game->FindByPath("back/interface/skip")->FireEvent("on_click");
    EXPECT_TRUE(game->IsFinished());
    Step();
    EXPECT_FALSE(cCardGame::IsPlayingAnimation(game, "win"));
    EXPECT_TRUE(StepUntil([&] { return Callbacks() == 1; }));

    // The skipped game has closed but still hangs under the camera, so two games named "cards"
    // exist until the menu button clears them.
    cCardGame* second = Start("cards");
    EXPECT_EQ(manager->GetModalTop(), second);
    second->FindByPath("back/interface/menu")->FireEvent("on_click");
    EXPECT_TRUE(app->IsReturningToMenu());
    EXPECT_EQ(manager->GetModalTop(), nullptr) << "the menu's and the map's clicks are not held";
    EXPECT_FALSE(cDialogManager::Instance()->IsDialogRunning());
    Step();
    Step();
    // The one call counted here came from the skipped game.
    EXPECT_EQ(Callbacks(), 1) << "leaving for the menu calls nothing back";
    // One entry is from the skipped game closing by itself, the other from the second game being
    // deleted.
    EXPECT_EQ(closed.size(), 2u) << "a screen deleted while open is reported closed";
    EXPECT_EQ(camera->FindChild("cards"), nullptr) << "both games, the finished one too, are gone";
    EXPECT_TRUE(cDialogManager::Instance()->GetOpenForms().empty());
}

// A scene that is missing (or has no cards) could never be won or skipped:
// the modal window would hold the game. Both games end at once instead.
TEST_F(CardGameTest, AMissingSceneEndsEitherGameAtOnceWithItsCallback) {
    for (const char* call : {"show_game('nothing', 'done')", "show_ispy('nothing', 'done')"}) {
        SCOPED_TRACE(call);
        // Cleared for each call, so that the callback of the first game cannot satisfy the wait
        // for the second.
        notes.clear();
        RegisterScriptedScreenFunctions();
        ASSERT_TRUE(script->Run(call));
        EXPECT_TRUE(StepUntil([&] { return Callbacks() == 1; }, 1.0f));
        Step();
        EXPECT_EQ(Callbacks(), 1);
        UnregisterScriptedScreenFunctions();
    }
    EXPECT_TRUE(m_log->Contains("Mini-game scene not found: nothing"));
    EXPECT_TRUE(m_log->Contains("has no cards"));
}

} // namespace
