// Movie player objects in a scene on a real device (llvmpipe through the
// offscreen SDL driver): both object types, started by their "movie_" clip,
// show the movie's frame on their model's first material, follow the frame
// clock when the movie has no sound, and show their subtitles.
#include <gtest/gtest.h>

#include <string>

#include "engine/movie/GameMoviePlayer.h"
#include "engine/movie/MoviePlayer.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/XmlResource.h"
#include "engine/text/TextManager.h"
#include "tests/engine/movie/MovieTestSupport.h"
#include "tests/engine/scene/DrawFixture.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

const char kScreen[] = R"(
mesh screen xyz,diffuse,tex1
part white
quad 0 0 64 48 uv 0 0 1 1
)";

// The backslash in the title splits group from phrase, and the raw string keeps it as written. No
// text tree here has a "missing" group, so the line's time window matches while its text cannot be
// found.
const char kSubtitles[] = R"(<lines><line start="0" end="5" title="missing\key"/></lines>)";
const char kShownSubtitles[] = R"(<lines><line start="0" end="5" title="movie\line"/></lines>)";
// The key "movie\line" leads to the phrase "line" in the group "movie" under texts/common, whose
// text is "AB". SetUp writes this file but does not load it, so a test that wants real words has
// to load "strings" itself.
const char kTexts[] = R"(<group><group name="texts"><group name="common"><group><group name="movie">
<phrase name="line" text="AB"/></group></group></group></group></group>)";

class MoviePlayerDrawTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        InitMoviePlayer("", 0);
        moviefix::MovieSpec silent;
        // With no audio there is no sound position to follow, so a test decides exactly how far
        // the movie runs by the seconds it passes to Update.
        silent.audioSeconds = 0.0;
        test::MakeDirs(m_dir / "data/textures");
        test::MakeDirs(m_dir / "data/movies");
        test::WriteFile(m_dir / "data/textures/white.png", texfix::WritePng(texfix::MakeSolid(4, 4, 0xFFFFFFFF)));
        test::WriteFile(m_dir / "data/movies/intro.ogv", moviefix::MakeMovie(silent));
        test::WriteFile(m_dir / "data/movies/intro_subtitles.xml", kSubtitles);
        test::WriteFile(m_dir / "data/movies/shown_subtitles.xml", kShownSubtitles);
        test::WriteFile(m_dir / "data/movies/strings.xml", kTexts);
        TextManager::Instance();
        Open(kScreen);
    }

    // Returns null after a recorded failure, because a gtest ASSERT cannot be used in a function
    // that returns a value. Callers therefore assert on the result before they use it.
    cGameMoviePlayer* Player(const std::string& type) {
        auto* object = dynamic_cast<cGameMoviePlayer*>(manager->CreateObject(type, "movie", camera));
        EXPECT_NE(object, nullptr);
        if (!object)
            return nullptr;
        object->Properties().SetByName("model", "m.screen");
        object->Properties().SetByName("video", "intro");
        // The clip is named "movie_" plus the video name, and its 2 seconds match the fixture
        // movie of 20 frames at 10 per second.
        object->GetVisual()->SetClipDuration("movie_intro", 2.0f);
        return object;
    }
};

} // namespace

TEST_F(MoviePlayerDrawTest, BothTypesShowTheMovieFrameOnTheirModel) {
    for (const char* type : {"movie_player", "ogv_movie_player"}) {
        SCOPED_TRACE(type);
        cGameMoviePlayer* player = Player(type);
        ASSERT_NE(player, nullptr);
        EXPECT_STREQ(player->GetTypeName(), type);
        player->Animator().PlayClip("movie_intro");
        EXPECT_TRUE(player->Animator().IsPlayingClip("movie_intro"));
        Frame();
        // The movie is 128 x 96 on a 64 x 48 screen: each bar 16 wide, the bars in the picture's top half.
        struct Probe {
            int x, y;
            Rgb want;
        };
        // The movie is shown at half size, so column 24 reads movie column 48, inside the second
        // bar. The first four probes sit in the middle of their bars. Rows count upward, which
        // puts row 40 in the top half and row 4 in the gray band below. The tolerance of 12 allows
        // for the losses of video coding.
        const Probe probes[] = {{8, 40, {0, 0, 0}}, {24, 40, {255, 255, 255}}, {40, 40, {254, 0, 0}},
                                {56, 40, {0, 1, 254}}, {60, 4, {128, 128, 128}}};
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
            EXPECT_TRUE(Near(At(p.x, p.y), p.want, 12));
        }
        // The marked player has to be gone before the next type is created with the same name in
        // the same place, or its picture could pass for the second one's. The update takes zero
        // time, so nothing else advances.
        player->MarkForDeletion();
        manager->Update(0.0f);
    }
}

TEST_F(MoviePlayerDrawTest, ASilentMovieRunsOnTheFrameClockAndEnds) {
    cGameMoviePlayer* player = Player("movie_player");
    ASSERT_NE(player, nullptr);
    player->Animator().PlayClip("movie_intro");
    Frame();
    cMovieInstance& instance = player->GetMovieVisual().GetInstance();
    EXPECT_EQ(instance.GetVideoStream()->GetShownFrame(), 0);
    // At 10 frames per second 0.55 s is five and a half frames, so frame 5 is expected with half a
    // frame to spare against rounding.
    manager->Update(0.55f);
    Frame();
    EXPECT_EQ(instance.GetVideoStream()->GetShownFrame(), 5);
    // The square of frame 5, in the band (the picture's lower half).
    const int squareX = moviefix::MarkerX(5, 128) / 2 + 4;
    // Row 36 from the top is 48 - 36 = 12 counted upward, which is movie row 72 of 96.
    EXPECT_TRUE(Near(At(squareX, 48 - 36), {255, 255, 255}, 12));
    // About 1.45 s of the movie remain, some eight steps of 0.2 s. The limit of 20 steps makes a
    // clip that never ends fail the check below instead of hanging the test.
    for (int i = 0; i < 20 && player->Animator().IsPlayingClip("movie_intro"); ++i) {
        manager->Update(0.2f);
        Frame();
    }
    EXPECT_FALSE(player->Animator().IsPlayingClip("movie_intro"));
    EXPECT_EQ(instance.GetVideoStream()->GetShownFrame(), 19) << "the last frame stays";
}

TEST_F(MoviePlayerDrawTest, AVideoNameThatNamesNoMovieLeavesThePlayerIdle) {
    cGameMoviePlayer* player = Player("movie_player");
    ASSERT_NE(player, nullptr);
    player->Properties().SetByName("video", "nothing");
    player->Animator().PlayClip("movie_intro");
    EXPECT_FALSE(player->Animator().IsPlayingClip("movie_intro"));
    Frame();
    EXPECT_TRUE(Near(At(32, 24), {255, 255, 255}, 3)) << "the model keeps its own texture";
}

TEST_F(MoviePlayerDrawTest, SubtitlesComeFromTheXmlResourceTheObjectNames) {
    cGameMoviePlayer* player = Player("movie_player");
    ASSERT_NE(player, nullptr);
    player->Properties().SetByName("subtitle", "intro_subtitles");
    player->Animator().PlayClip("movie_intro");
    // One second lies inside the line's window of 0 to 5, so an entry must be chosen even though
    // its key has no text.
    manager->Update(1.0f);
    const cSubtitleChoice& shown = player->GetMovieVisual().GetInstance().GetSubtitle();
    ASSERT_NE(shown.entry, nullptr);
    EXPECT_EQ(shown.entry->text, u"") << "a key the texts lack gives an empty text";
    // Nothing is checked after this; drawing an entry with an empty text just has to run through.
    Frame();
}

// The subtitle lies in front of the movie at the "y" height, in the fixture
// font's white blocks, faded in over its first half second.
TEST_F(MoviePlayerDrawTest, SubtitlesAreDrawnOverTheMovieWithTheirFade) {
    cResourcePtr<cXmlResource> strings("strings");
    ASSERT_TRUE(TextManager::Instance()->Load(strings.Get(), "en"));
    // The number 1 ties this font to the "font_id" property set on the player below.
    cTextRenderer::Instance()->Text().AddFont(1, "fx");
    cGameMoviePlayer* player = Player("movie_player");
    ASSERT_NE(player, nullptr);
    player->Properties().SetByName("font_id", "1");
    player->Properties().SetByName("y", "30");
    player->Properties().SetByName("subtitle", "shown_subtitles");
    player->Animator().PlayClip("movie_intro");
    // Column 34 crosses the red bar; the text's blocks lie over it somewhere in rows 28 to 42.
    auto greenest = [this] {
        int most = 0;
        for (int y = 28; y <= 42; ++y)
            most = std::max(most, Channels(At(34, y)).g);
        return most;
    };
    manager->Update(0.25f); // opacity 0.5
    Frame();
    const int half = greenest();
    manager->Update(0.75f); // opacity 1
    Frame();
    const int full = greenest();
    EXPECT_GT(full, 240) << "white text over the red bar";
    EXPECT_NEAR(half, 127, 30) << "half faded in";
    // The limit is 140 and not near zero because the gray band in the lower half already has a
    // green value of about 128.
    for (int y = 0; y < 28; ++y)
        EXPECT_LT(Channels(At(34, y)).g, 140) << "nothing white below the text at " << y;
}
