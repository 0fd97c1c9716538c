/*
 * Plays one generated movie through two players at once, with the sound going to a loopback
 * device, until the first player reaches its end. The movie is written to a temporary directory
 * and registered as a resource before either player opens it. Each turn of the loop then renders a
 * slice of sound, advances both players and decodes each picture into its own memory target.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Singleton.h"
#include "engine/movie/MovieInstance.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/movie/MovieTestSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace movietest;

namespace {

// Two players of one movie: the sound thread pulls both sound tracks from
// the decoder while the main thread decodes both pictures from the same
// bytes and reads the sound positions. Also run under ThreadSanitizer.
TEST(MovieThreads, PictureAndSoundShareTheMovieAcrossThreads) {
    SingletoneBase::DestroyAll();
    test::TempDir dir;
    test::MakeDirs(dir / "movies");
    test::WriteFile(dir / "movies/intro.ogv", StandardMovie());
    {
        // This block closes before the final DestroyAll, so the players and then the device are
        // destroyed while the singletons still exist.
        soundtest::LoopbackSound device(true, true);
        cSoundManager* sound = cSoundManager::Instance();
        ASSERT_TRUE(sound->IsDeviceOk());
        cResourceManager::Instance()->RegisterType<cOgvResource>({"ogv"});
        {
            test::ScopedCurrentDir here(dir.Path());
            ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("movies"));
        }
        cMovieInstance players[2];
        MemoryTarget targets[2] = {MemoryTarget(128, 96), MemoryTarget(128, 96)};
        for (cMovieInstance& player : players)
            player.Open("intro", true);
        float heard = 0.0f;
        int64_t lastFrame = -1;
        // A movie that never ends stops the loop after 30 seconds and fails the first check below
        // it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; players[0].IsPlaying() && std::chrono::steady_clock::now() < deadline; ++i) {
            // A twentieth of a second of sound matches the 0.05 s step of the first player, which
            // keeps its sound and picture at one pace.
            device.Render(soundtest::kRate / 20);
            for (int p = 0; p < 2; ++p) {
                // The second player's frames come at another pace.
                players[p].Update(p == 0 ? 0.05f : 0.02f);
                players[p].DecodeFrame(targets[p]);
            }
            heard = std::max(heard, players[0].GetSoundPosition());
            lastFrame = players[0].GetVideoStream()->GetShownFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(players[0].IsPlaying()) << "the movie must end";
        EXPECT_EQ(lastFrame, 19);
        EXPECT_GE(heard, 1.5f) << "the sound thread plays the sound track";
        for (cMovieInstance& player : players)
            player.Stop();
    }
    SingletoneBase::DestroyAll();
}

} // namespace
