// The movie screen opened by a script's show_video: the 2 s movie plays
// with its two subtitles, a click does not skip it, and when it ends the
// window calls back exactly once (also through a disappear animation) and
// deletes itself. A movie that does not open calls back at once.
#include <set>
#include <string>

#include "engine/movie/GameMoviePlayer.h"
#include "engine/movie/MoviePlayer.h"
#include "game/shell/MovieForm.h"
#include "game/shell/ScriptedScreenFunctions.h"
#include "tests/game/shell/ScreenFixture.h"
#include "tools/moviefix/MovieFixtures.h"

namespace {

// The "fade" object gives the closing window a disappear clip to run, so the window lives on for
// some frames after the movie has ended.
const char kMovieScene[] = R"(<movie>
  <movie_player name="movie" model="m.screen"><animation name="movie_oteli_v1" speed="2"/></movie_player>
  <geometry name="fade" model="m.card"/>
</movie>)";

// Both lines end before the movie's 2 s are over, and each lasts several of the test's 0.1 s
// frames, so a frame is sure to fall inside each.
const char kSubtitles[] = R"(<subtitles>
  <line start="0.1" end="0.9" title="movie\intro\first"/>
  <line start="1.0" end="1.9" title="movie\intro\second"/>
</subtitles>)";

class MovieFormTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The movie player is set up before Open, since a movie file only counts as a resource
        // once its type is known. The files are written before Open as well.
        InitMoviePlayer("", 0);
        RegisterScriptedScreenFunctions();
        moviefix::MovieSpec silent; // 2 s of 128 x 96 on the frame clock
        // With no sound track to follow, the movie advances by the time each frame passes in, so
        // the steps of a test alone decide when it ends.
        silent.audioSeconds = 0.0;
        test::MakeDirs(m_dir / "data/movies");
        test::WriteFile(m_dir / "data/movies/intro.ogv", moviefix::MakeMovie(silent));
        test::WriteFile(m_dir / "data/movies/intro_subtitles.xml", kSubtitles);
        test::WriteFile(m_dir / "data/movie.rscene", kMovieScene);
        Open(kModels);
    }
    void TearDown() override {
        UnregisterScriptedScreenFunctions();
        ScreenFixture::TearDown();
    }
    // A frame drawn as well, as the game does.
    void DrawnStep(float dt) {
        Step(false, dt);
        g->BeginFrame();
        manager->Render();
        g->EndFrame();
    }
};

TEST_F(MovieFormTest, AScriptsMoviePlaysWithItsSubtitlesAndCallsBackOnceWhenItEnds) {
    ASSERT_TRUE(script->Run("show_video('intro', 'done')"));
    auto* form = dynamic_cast<cMovieForm*>(camera->FindChild("intro"));
    ASSERT_NE(form, nullptr);
    auto* player = dynamic_cast<cGameMoviePlayer*>(form->GetPlayer());
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(form->GetTransform().GetLocalMatrix().m43, cMovieForm::kDepth, 1e-3);
    EXPECT_TRUE(form->Animator().IsPlayingClip(cMovieForm::kClipName));

    // Keyed by start time, so a line seen over many frames counts once.
    std::set<float> subtitles;
    float played = 0.0f;
    // The limit is twice the movie's length: a callback that never comes fails the checks below
    // instead of hanging the test.
    while (Callbacks() == 0 && played < 4.0f) {
        if (played > 0.5f && played < 0.6f)
            Click(32, 24);
        DrawnStep(0.1f);
        played += 0.1f;
        // The entry is null while no line is due, as between 0.9 and 1.0 s.
        if (const cSubtitleEntry* entry = player->GetMovieVisual().GetInstance().GetSubtitle().entry)
            subtitles.insert(entry->start);
    }
    EXPECT_EQ(Callbacks(), 1);
    EXPECT_NEAR(played, 2.0f, 0.25f) << "a click does not end the movie";
    EXPECT_EQ(subtitles, (std::set<float>{0.1f, 1.0f}));
    // The script has been called back by now, yet the window is still there: the callback does not
    // wait for the disappear clip, so the form may still be read here.
    EXPECT_EQ(form->GetState(), cGameForm::kDisappear) << "the \"fade\" object's disappear clip runs";

    // From here the window may delete itself in any frame, so it is looked up by name and the form
    // pointer is no longer used.
    for (int i = 0; i < 20 && camera->FindChild("intro"); ++i)
        DrawnStep(0.1f);
    EXPECT_EQ(camera->FindChild("intro"), nullptr) << "the closed window deleted itself";
    EXPECT_EQ(Callbacks(), 1) << "the disappear frames close nothing again";
    EXPECT_TRUE(shown.empty()) << "the movie screen is not one of the tracked screens";
}

TEST_F(MovieFormTest, AMovieThatDoesNotOpenCallsBackAtOnce) {
    cMovieForm* form = ShowVideo("missing", script, "done");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetState(), cGameForm::kAppear);
    Step();
    EXPECT_EQ(Callbacks(), 1);
    // The callback must not repeat while the window goes away, hence the second count after it is
    // gone.
    ASSERT_TRUE(StepUntil([&] { return camera->FindChild("missing") == nullptr; }));
    EXPECT_EQ(Callbacks(), 1);
}

// The window is given a script that is released before the first frame, the frame in which the
// test above gets its callback. No note may arrive, and the window must not use the released
// interface.
TEST_F(MovieFormTest, AnUnloadedScriptIsNotCalledBack) {
    cMovieForm* form = ShowVideo("missing", script, "done");
    ASSERT_NE(form, nullptr);
    cScriptServer::ReleaseInterface(script);
    script = nullptr;
    Step();
    EXPECT_TRUE(notes.empty());
}

} // namespace
