// The level results window over the panel fixture's small game with the
// level side's fakes: the medal and the figures it shows, the timed reveal
// with its line sound, the click that shows everything, OK only once all is
// shown, the level's music after the level's own sound, and a scene that
// lacks some of the figures it moves.
#include <gtest/gtest.h>

#include "engine/sound/SoundPlayer.h"
#include "game/ui/ResultsWindow.h"
#include "tests/game/level/support/FakeGameSide.h"
#include "tests/game/ui/PanelFixture.h"

namespace {

// Both lengths are written into the scene's motions and also used as the expected times, so
// changing them here keeps scene and checks in step.
constexpr float kAppear = 0.3f;
constexpr float kLine = 0.5f;

// Lines 1 to 5 each fade in with their "show_N"; the figures sit beside
// them in the scene, to be moved under them.
std::string ResultScene(bool everyFigure) {
    std::string s = "<window_result><object name=\"window_results\">";
    s += "<object name=\"frame\" motion=\"m.still\">" + ui_test::Motions({{"appear", kAppear}}) + "</object>";
    for (const char* medal : {"gold", "silver", "bronze", "done"})
        s += std::string("<object name=\"") + medal + "\"/>";
    for (int n = 1; n <= 5; ++n) {
        if (!everyFigure && n == 3)
            continue;
        const std::string show = "show_" + std::to_string(n);
        s += "<object name=\"line_" + std::to_string(n) + "\" motion=\"m.still\"" + ui_test::At(10, 10.0f * n) + ">" +
             ui_test::Motions({{"start", 0.1f}, {show.c_str(), kLine}, {"show_all", 0.1f}}) + "</object>";
    }
    for (const char* figure : {"time", "rp", "rp_sum", "money", "money_sum", "bonus"})
        if (everyFigure || (std::string(figure) != "rp" && std::string(figure) != "bonus"))
            s += ui_test::Text(figure, 40, 5);
    // The clicks at (61, 81) in the tests are aimed at this button, so moving it means changing
    // them too.
    s += "<button name=\"ok\" model=\"m.tab\" collision=\"m.tab\"" + ui_test::At(60, 80) + "/>";
    return s + "</object></window_result>";
}

class ResultsTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the window would be built on a half-made fixture.
        if (HasFatalFailure())
            return;
        window = new cResultsWindow("level_complete", camera);
        manager->Update(0.0f);
        window->InstallIntoGameSide();
        window->BindEvent("on_close", MakeDelegate(this, &ResultsTest::OnClose));
        // These give the points in the medal table: 5 for finishing without a medal, 10 for
        // bronze, 15 for silver and 20 for gold.
        location.m_researchPoints = {0, 5, 10, 15, 20};
        window->SetLocation(location);
        side.panel.medalTimes[0] = 90.0f;
        side.panel.medalTimes[1] = 150.0f;
        side.panel.medalTimes[2] = 240.0f;
    }
    void WriteMoreData() override {
        WriteSound("result_line", 2.0);
        // Kept shorter than the 0.8 that the music test plays, so that this sound has run out by
        // then.
        WriteSound("level_complete", 0.4);
        WriteSound("track02game", 3.0);
        test::WriteFile(m_dir / "data/window_result.rscene", ResultScene(EveryFigure()));
    }
    // Read while the files are written, which happens during SetUp and not in a constructor, so an
    // override in a derived fixture takes effect.
    virtual bool EveryFigure() const { return true; }

    void OnClose() { ++closes; }
    std::string TextIn(const std::string& path) const {
        auto* text = dynamic_cast<cGameText*>(window->FindByPath("window_results/" + path));
        // A missing object or one that is not a text gives "(none)", so the comparison fails with
        // a readable value instead of a crash on null.
        return text ? ToUtf8(text->GetTextVisual().GetText()) : "(none)";
    }
    bool ShownIn(const std::string& path) const {
        const cGameObject* object = window->FindByPath("window_results/" + path);
        return object && object->IsVisible();
    }
    void StepUntilWorking() {
        // Gives up after 120 frames without reporting it, so callers check the stage right
        // afterwards.
        for (int frame = 0; frame < 120 && window->GetState() != cGameForm::kWorking; ++frame)
            Step();
    }
    // Steps until the stage changes or the time is up; the seconds it took.
    float StepsToNextStage(float limit = 2.0f) {
        const int from = window->GetStage();
        float t = 0.0f;
        // The limit keeps a stuck reveal from hanging the test; a result of the limit or more is
        // taken to mean that the stage did not change.
        while (window->GetStage() == from && t < limit) {
            Step();
            t += kStep;
        }
        return t;
    }

    test::FakeGameSide side;
    soundtest::LoopbackSound m_sound;
    cLocationDesc location;
    cResultsWindow* window = nullptr;
    int closes = 0;
};

TEST_F(ResultsTest, TheMedalDecidesThePlateAndThePoints) {
    struct Case {
        float levelTime;
        const char* plate;
        const char* money;
        const char* bonus;
        const char* sum;
        const char* time;
    };
    // The first figure is the 5 points for finishing, the bonus is what the medal adds, and the
    // sum is both: 5 + 15 = 20 for gold. A time of 150.9 still earns silver against a limit of
    // 150, as it is cut to whole seconds.
    const Case cases[] = {{80.5f, "gold", "5", "+15", "20", "01:20"},
                          {150.9f, "silver", "5", "+10", "15", "02:30"},
                          {200.0f, "bronze", "5", "+5", "10", "03:20"},
                          {241.0f, "done", "5", "0", "5", "04:01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plate);
        // The level time is set both in the fake level side and in the profile, so the two agree
        // whichever one the window reads.
        side.hud.levelTime = c.levelTime;
        profile->m_levelTime = c.levelTime;
        window->Show();
        for (const char* plate : {"gold", "silver", "bronze", "done"})
            EXPECT_EQ(ShownIn(plate), std::string(plate) == c.plate) << plate;
        EXPECT_EQ(TextIn("line_1/money"), c.money);
        EXPECT_EQ(TextIn("line_2/bonus"), c.bonus);
        EXPECT_EQ(TextIn("line_5/rp_sum"), c.sum);
        EXPECT_EQ(TextIn("line_4/time"), c.time);
        window->Close();
        // Lets the closing finish before the next case shows the same window again.
        Steps(3);
    }
}

TEST_F(ResultsTest, LinesRevealOneByOneWithTheirSoundAndOkWorksOnlyAtTheEnd) {
    const cSoundHandle lineSound("result_line");
    ASSERT_TRUE(lineSound);
    window->Show();
    EXPECT_EQ(window->GetStage(), 0);
    window->OnOk(nullptr);
    EXPECT_EQ(closes, 0) << "OK does nothing before the reveal";
    const float appear = StepsToNextStage();
    // The allowance of three frames covers the whole-frame steps and the frames spent on changing
    // state.
    EXPECT_NEAR(appear, kAppear, 3 * kStep) << "the reveal waits for the window to work";
    struct Stage {
        int stage;
        bool sound;
    };
    // The stage just reached and whether it came with "result_line".
    EXPECT_EQ(window->GetStage(), 1);
    EXPECT_TRUE(cSoundPlayer::Instance()->IsEffectPlaying(lineSound));
    // Stages 1 to 4 come with the line sound; stage 5, the totals, and stage 6, when everything is
    // shown, come without it.
    const Stage stages[] = {{2, true}, {3, true}, {4, true}, {5, false}, {6, false}};
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.stage);
        // Taken anew before each stage, so line sounds still counted from earlier stages do not
        // disturb the comparison.
        const size_t effects = cSoundPlayer::Instance()->GetEffectCount();
        const float took = StepsToNextStage();
        EXPECT_EQ(window->GetStage(), s.stage);
        EXPECT_NEAR(took, kLine, 3 * kStep) << "each line waits for the one before";
        EXPECT_EQ(cSoundPlayer::Instance()->GetEffectCount(), effects + (s.sound ? 1u : 0u));
        // OK is tried at every stage before the last, including stage 5, where all the lines have
        // begun but the last is still fading in.
        if (s.stage < 6) {
            window->OnOk(nullptr);
            EXPECT_EQ(closes, 0);
        }
    }
    window->OnOk(nullptr);
    EXPECT_EQ(closes, 1);
    Steps(3);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(ResultsTest, AClickShowsEverythingOnlyOnceTheWindowWorksAndIsNotAlsoOk) {
    window->Show();
    ClickAt(5, 5); // still appearing
    EXPECT_EQ(window->GetStage(), 0) << "a click while the window appears skips nothing";
    StepUntilWorking();
    // The frame the window starts working reveals the first line; a press
    // then (on OK) shows all at once, plays no more line sounds, and its
    // release does not close.
    ASSERT_EQ(window->GetStage(), 1);
    // Counted after the first line's own sound has started, so any later increase would be a line
    // sound that the skip should have prevented.
    const size_t effects = cSoundPlayer::Instance()->GetEffectCount();
    PointAt(61, 81);
    // Press and release are handled in separate input passes here, because the press does the
    // skipping and the release over OK is what could wrongly close the window.
    cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, true);
    manager->ProcessInput();
    EXPECT_EQ(window->GetStage(), cResultsWindow::kAllShown);
    cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, false);
    manager->ProcessInput();
    // Sixty frames give a late line sound or a delayed close the time to show up before the
    // checks.
    Steps(60);
    EXPECT_EQ(cSoundPlayer::Instance()->GetEffectCount(), effects);
    EXPECT_EQ(closes, 0);
    ClickAt(61, 81); // now OK
    EXPECT_EQ(closes, 1);
}

TEST_F(ResultsTest, EscapeOrEnterShowsEverythingThenWorksAsOk) {
    for (const unsigned char key : {kKeyEscape, kKeyEnter}) {
        SCOPED_TRACE(static_cast<int>(key));
        // The same window serves both keys, so the count starts again, and the ASSERT on stage 1
        // below shows that Show also restarts the reveal.
        closes = 0;
        window->Show();
        StepUntilWorking();
        ASSERT_EQ(window->GetStage(), 1);
        TapKey(key);
        EXPECT_EQ(window->GetStage(), cResultsWindow::kAllShown);
        EXPECT_EQ(closes, 0) << "the first key only shows everything";
        TapKey(key);
        EXPECT_EQ(closes, 1);
        Steps(30);
        EXPECT_FALSE(window->IsVisible());
    }
}

TEST_F(ResultsTest, KeysAreNotTheResultsWhileAWindowStandsOverThem) {
    window->Show();
    StepUntilWorking();
    ASSERT_EQ(window->GetStage(), 1);
    auto* over = new cGameWindow("over", manager->GetFormParent());
    over->Show();
    Steps(3);
    TapKey(kKeyEnter);
    TapKey(kKeyEscape);
    // Stage 1 means that neither key skipped the reveal, and no close means that neither acted as
    // OK.
    EXPECT_EQ(window->GetStage(), 1);
    EXPECT_EQ(closes, 0);
    over->Close();
    Steps(3);
    // Once the upper window is gone the same key works again, so the keys were only held back
    // while it stood there.
    TapKey(kKeyEnter);
    EXPECT_EQ(window->GetStage(), cResultsWindow::kAllShown);
}

TEST_F(ResultsTest, TheMusicWaitsForTheLevelsOwnSound) {
    cSoundHandle levelSound("level_complete");
    cSoundPlayer::Instance()->PlayEffect(levelSound);
    window->Show();
    Steps(3);
    EXPECT_FALSE(window->IsMusicStarted());
    // Plays the device past the 0.4 of "level_complete"; the finished effect is then released so
    // that the player no longer reports it as playing.
    m_sound.Play(0.8); // the level's sound runs out
    cSoundPlayer::Instance()->ReleaseFinished();
    ASSERT_FALSE(cSoundPlayer::Instance()->IsEffectPlaying(levelSound));
    // The window looks for the end of the level's sound in its own update, so the music needs one
    // more frame to start.
    Step();
    EXPECT_TRUE(window->IsMusicStarted());
    ASSERT_NE(cSoundPlayer::Instance()->GetCurrentMusic(), nullptr);
    window->Close();
    EXPECT_FALSE(window->IsMusicStarted()) << "the next show checks again";
}

TEST_F(ResultsTest, FiguresMoveUnderTheirLinesWhereTheyAre) {
    const struct {
        const char* figure;
        const char* line;
    } moves[] = {{"time", "line_4"}, {"rp", "line_3"}, {"rp_sum", "line_5"},
                 {"money", "line_1"}, {"money_sum", "line_5"}, {"bonus", "line_2"}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.figure);
        const cGameObject* figure = window->FindByPath(std::string("window_results/") + move.line + "/" + move.figure);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->GetTransform().GetWorldMatrix().GetTranslation(), cVector3(40, 5, 0));
        EXPECT_EQ(figure->GetSortKey(), cResultsWindow::kSortKey);
    }
}

class ResultsWithoutSomeFiguresTest : public ResultsTest {
protected:
    bool EveryFigure() const override { return false; }
};

TEST_F(ResultsWithoutSomeFiguresTest, MissingFiguresAndLinesAreLeftOut) {
    EXPECT_NE(window->FindByPath("window_results/line_1/money"), nullptr);
    EXPECT_NE(window->FindByPath("window_results/line_5/money_sum"), nullptr);
    window->Show();
    while (window->GetStage() < cResultsWindow::kAllShown && window->GetState() != cGameForm::kHidden)
        if (StepsToNextStage() >= 2.0f)
            break;
    EXPECT_EQ(window->GetStage(), cResultsWindow::kAllShown) << "a missing line holds nothing up";
}

} // namespace
