// The sample content of the scripted screens (data/ui and the "minigames"
// mesh scene the sample-content code makes), opened by a script on a
// 256 x 192 window showing the 1024 x 768 design screen, and played as a
// player would: the card round with its three pairs, the hidden-object
// round with its three items, the 2 s intro movie with its two subtitles.
// Each calls the script back once. With PELLORIN_TEST_SHOTS set to a
// folder, a frame of each is saved there as a PNG to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/input/InputManager.h"
#include "engine/math/MathTypes.h"
#include "engine/movie/MoviePlayer.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "framework/loading/FrameworkUtils.h"
#include "game/shell/CardGame.h"
#include "game/shell/HiddenObjectGame.h"
#include "game/shell/GameTexts.h"
#include "game/shell/ScriptedScreenFunctions.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RenderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/moviefix/MovieFixtures.h"
#include "tools/scenec/SampleContent.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

class SampleScreensTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;
    static constexpr float kStep = 1.0f / 32.0f;

    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log = std::make_unique<test::LogCapture>();
        m_window = GfxCreateHiddenWindow(kWidth, kHeight);
        ASSERT_NE(m_window, nullptr);
        const GfxRect screen{0, 0, 1024, 768};
        ASSERT_TRUE(test::CreateWindowedDevice(m_window, kWidth, kHeight, 1920, 1080, &screen));
        manager = cSceneManager::Instance();
        camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
        ASSERT_NE(camera, nullptr);
        camera->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
        camera->SetOffset(MatrixTranslation(0, 0, -1800));
        camera->UpdateCameraMatrix();
        camera->SetPublishPickRay(false);
        MakeGameFolder();
        // Movies become resources only once their type is known.
        InitMoviePlayer("", 0);
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
        // The texts and fonts, for the rounds' button labels.
        ASSERT_TRUE(cFrameworkUtils::LoadGameConfig(GameTextGroups("en")));
        RegisterScriptedScreenFunctions();
        cScriptServer::Instance()->RegisterFunction("note", MakeDelegate(this, &SampleScreensTest::Note));
        script = cScriptServer::Instance()->CreateInterface();
        ASSERT_TRUE(script->Run("function done() note() end"));
    }
    void TearDown() override {
        if (script)
            cScriptServer::ReleaseInterface(script);
        m_log.reset();
        SingletoneBase::DestroyAll();
        if (m_window)
            GfxDestroyWindow(m_window);
    }

    void MakeGameFolder() {
        const std::string data = m_dir / "data";
        test::MakeDirs(data + "/ui");
        test::MakeDirs(data + "/movies");
        for (const auto& scene : std::filesystem::directory_iterator(test::SourceDir() + "/data/ui"))
            std::filesystem::copy_file(scene.path(), std::filesystem::path(data + "/ui") / scene.path().filename());
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(test::SourceDir() + "/tools/scenec/sample", data, &error))
            << error;
        ASSERT_TRUE(fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, data, &error)) << error;
        test::MakeDirs(data + "/texts");
        for (const char* texts : {"texts.xml", "strings.xml"})
            std::filesystem::copy_file(test::SourceDir() + "/data/texts/" + texts, data + "/texts/" + texts);
        std::filesystem::copy_file(test::SourceDir() + "/data/game_config.xml", data + "/game_config.xml");
        // A level's scene, which a script might hand to a round by mistake.
        std::filesystem::copy_file(test::SourceDir() + "/data/level/location1.rscene", data + "/location1.rscene");
        // The movie run.sh makes, without its tone (no sound device here).
        moviefix::MovieSpec silent = moviefix::StoryMovieSpec();
        silent.audioSeconds = 0.0;
        test::WriteFile(data + "/movies/intro.ogv", moviefix::MakeMovie(silent));
        std::filesystem::copy_file(test::SourceDir() + "/data/movies/intro_subtitles.xml",
                                   data + "/movies/intro_subtitles.xml");
    }

    void Note(cScriptArgs*) { ++callbacks; }

    // One frame at the step: input with the left button as given, update, draw.
    void Step(bool leftDown = false, float dt = kStep) {
        cInputManager::Instance()->SetMouseButton(cInputManager::kMouseLeft, leftDown);
        manager->ProcessInput();
        manager->Update(dt);
        cDirectXGraphics* g = cDirectXGraphics::Instance();
        g->BeginFrame();
        manager->Render();
        ASSERT_TRUE(g->GetDevice()->ReadPixels(nullptr, 0, 0, kWidth, kHeight, m_pixels));
        g->EndFrame();
    }
    // A click at design-screen coordinates (y up).
    void Click(float x, float y) {
        manager->SetPickRay(cRay(cVector3(x, y, -1000), cVector3(0, 0, 3000)));
        Step(true);
        Step(false);
    }
    bool StepUntilCalledBack(float seconds) {
        for (float t = 0; t < seconds && callbacks == 0; t += kStep)
            Step();
        return callbacks > 0;
    }
    // The design-screen pixel as the window shows it.
    uint32_t At(int x, int y) const {
        return m_pixels[static_cast<size_t>((kHeight - 1 - y / 4) * kWidth + x / 4)];
    }
    static int Red(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
    static int Green(uint32_t argb) { return static_cast<int>((argb >> 8) & 0xFF); }
    static int Blue(uint32_t argb) { return static_cast<int>(argb & 0xFF); }

    // Saves the last frame when PELLORIN_TEST_SHOTS names a folder.
    void Shot(const std::string& name) const {
        const char* folder = std::getenv("PELLORIN_TEST_SHOTS");
        if (!folder || !*folder)
            return;
        cImage image;
        ASSERT_TRUE(image.Allocate(kWidth, kHeight, kPixelA8R8G8B8));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = m_pixels[static_cast<size_t>(y * kWidth + x)] | 0xFF000000u;
                std::memcpy(image.Row(static_cast<uint32_t>(y)) + x * 4, &p, 4);
            }
        test::WriteFile(std::string(folder) + "/" + name + ".png", texfix::WritePng(image));
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::LogCapture> m_log;
    void* m_window = nullptr;
    cSceneManager* manager = nullptr;
    cGameCamera* camera = nullptr;
    cScriptInterface* script = nullptr;
    std::vector<uint32_t> m_pixels;
    int callbacks = 0;
};

TEST_F(SampleScreensTest, TheCardRoundIsWonPairByPair) {
    ASSERT_TRUE(script->Run("show_game('card_round', 'done')"));
    auto* game = dynamic_cast<cCardGame*>(camera->FindChild("card_round"));
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetCards().size(), 6u);
    EXPECT_FALSE(m_log->Contains("cannot all be paired"));
    Step();
    // Card middles at y 424; the pairs lie at x 200 and 584, 328 and 840, 456 and 712.
    const float pairs[3][2] = {{200, 584}, {328, 840}, {456, 712}};
    for (int p = 0; p < 3; ++p) {
        Click(pairs[p][0], 424);
        Click(pairs[p][1], 424);
        // The pair stays face up while "turn_1" holds it (1.6 s), then goes
        // in a soft burst at each card's middle: never a solid yellow square
        // (the burst's colour once read as opaque yellow).
        int yellowest = 0;
        for (int i = 0; i < 64; ++i) {
            Step();
            int yellow = 0;
            for (float x : pairs[p])
                for (int y = 384; y < 464; y += 4)
                    for (int dx = -40; dx < 40; dx += 4) {
                        const uint32_t c = At(static_cast<int>(x) + dx, y);
                        if (Red(c) > 230 && Green(c) > 230 && Blue(c) < 200)
                            ++yellow;
                    }
            yellowest = std::max(yellowest, yellow);
        }
        EXPECT_LT(yellowest, 20) << "pair " << p << ": a yellow square where the pair went";
        if (p == 0) {
            Click(328, 424); // a moon shows beside the removed suns
            for (int i = 0; i < 12; ++i)
                Step();
            Shot("card_round");
            EXPECT_GT(Red(At(292, 424)), 150) << "the turned moon's light card";
            EXPECT_GT(Blue(At(480, 424)), Red(At(480, 424))) << "a star still face down";
            for (int i = 0; i < 30; ++i)
                Step(); // the lone moon turns back
        }
    }
    EXPECT_TRUE(game->IsFinished());
    // The last pair gone, the banner grows with its words on it (dark
    // letters on the yellow bar, y up); it began as the pair went, about
    // 0.4 s ago, and takes 1.2 s.
    for (int i = 0; i < 20; ++i)
        Step();
    // Letters on a light ground: pixels between the ground and the dark
    // brown of the letters (the table's green is darker than either).
    const auto darkIn = [this](int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; y += 4)
            for (int x = x0; x < x1; x += 4)
                if (Red(At(x, y)) > 60 && Red(At(x, y)) < 200)
                    ++dark;
        return dark;
    };
    Shot("card_round_won");
    EXPECT_GT(darkIn(400, 366, 624, 402), 8) << "the words on the winning banner";
    // The note at the top says what a round is worth.
    EXPECT_GT(darkIn(300, 636, 724, 700), 20) << "the note's words";
    EXPECT_TRUE(StepUntilCalledBack(3.0f));
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SampleScreensTest, TheHiddenObjectRoundFillsItsInventory) {
    ASSERT_TRUE(script->Run("show_ispy('ispy_round', 'done')"));
    auto* game = dynamic_cast<cHiddenObjectGame*>(camera->FindChild("ispy_round"));
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->GetSlots().size(), 3u);
    Step();
    // A drawn picture behind the items, not a field of one colour.
    std::set<uint32_t> colours;
    for (int y = 120; y < 768; y += 4)
        for (int x = 0; x < 1024; x += 4)
            colours.insert(At(x, y) & 0xFFFFFF);
    EXPECT_GT(colours.size(), 200u) << "the round's picture";
    // Each box of the bar shows the item still to find: its middle stands
    // out from the paper at the box's corner (key, cup, hat slots, y up).
    for (const int slotX : {150, 300, 450}) {
        const uint32_t paper = At(slotX - 30, 55 - 30);
        int most = 0;
        for (int y = 55 - 20; y <= 55 + 20; y += 4)
            for (int x = slotX - 20; x <= slotX + 20; x += 4)
                for (int shift : {0, 8, 16})
                    most = std::max(most, std::abs(static_cast<int>((paper >> shift) & 0xFF) -
                                                   static_cast<int>((At(x, y) >> shift) & 0xFF)));
        EXPECT_GT(most, 80) << "the box at " << slotX << " shows what to find";
    }
    // The skip and menu buttons show their white labels on the green (its
    // red is below 80; a letter's pixel, a quarter of it white, is above).
    for (const int left : {660, 840}) {
        int light = 0;
        for (int y = 34; y < 60; y += 4)
            for (int x = left + 20; x < left + 140; x += 4)
                if (Red(At(x, y)) > 110)
                    ++light;
        EXPECT_GT(light, 3) << "the label of the button at " << left;
    }
    const std::vector<uint32_t> withItems = m_pixels;
    Click(384, 238); // the key
    for (int i = 0; i < 4; ++i)
        Step();
    Shot("ispy_round");
    Click(820, 180); // the cup
    Click(888, 584); // the hat
    for (int i = 0; i < 16; ++i)
        Step(); // every item faded out, the round not closed yet
    // Each item hides in the picture: its pixels differ from the ground it
    // lies on, so a searching eye finds it, but on average only a little, so
    // it does not stand out at a glance (key, cup, hat boxes, y up).
    const int boxes[3][4] = {{356, 226, 412, 250}, {800, 156, 840, 204}, {856, 568, 920, 600}};
    for (const auto& b : boxes) {
        int most = 0, changed = 0;
        long sum = 0;
        for (int y = b[1]; y < b[3]; y += 4)
            for (int x = b[0]; x < b[2]; x += 4) {
                const uint32_t then = withItems[static_cast<size_t>((kHeight - 1 - y / 4) * kWidth + x / 4)];
                const uint32_t now = At(x, y);
                int pixel = 0;
                for (int shift : {0, 8, 16})
                    pixel = std::max(pixel, std::abs(static_cast<int>((then >> shift) & 0xFF) -
                                                     static_cast<int>((now >> shift) & 0xFF)));
                most = std::max(most, pixel);
                if (pixel > 8) {
                    sum += pixel;
                    ++changed;
                }
            }
        ASSERT_GT(changed, 0) << "the item at " << b[0] << ", " << b[1] << " was drawn";
        const double mean = static_cast<double>(sum) / changed;
        EXPECT_GT(most, 40) << "the item at " << b[0] << ", " << b[1] << " can be made out";
        EXPECT_LT(mean, 65.0) << "the item at " << b[0] << ", " << b[1] << " blends with its ground";
    }
    // The winning banner says what was won: dark letters on its paper, and
    // no bare rectangle of one colour (y up).
    int paper = 0, letters = 0;
    for (int i = 0; i < 60 && paper < 100; ++i) {
        Step();
        paper = letters = 0;
        for (int y = 340; y < 430; y += 4)
            for (int x = 320; x < 704; x += 4) {
                const uint32_t c = At(x, y);
                const int r = Red(c), g = (c >> 8) & 0xFF, b = c & 0xFF;
                paper += r > 230 && g > 220 && b > 190;
                letters += r > 50 && r < 140 && g < r && b < g;
            }
    }
    Shot("ispy_round_won");
    EXPECT_GE(paper, 100) << "the banner's paper";
    EXPECT_GT(letters, 8) << "the words on the winning banner";
    EXPECT_TRUE(StepUntilCalledBack(5.0f));
    EXPECT_EQ(callbacks, 1);
    for (const auto& slot : game->GetSlots())
        EXPECT_FALSE(slot.item->IsVisible()) << slot.slot->GetName();
}

TEST_F(SampleScreensTest, TheIntroMoviePlaysWithItsSubtitlesAndCallsBack) {
    ASSERT_TRUE(script->Run("show_video('intro', 'done')"));
    EXPECT_EQ(m_log->Count(std::string(kMovieShownLine) + "intro"), 1);
    EXPECT_FALSE(m_log->Contains(kScriptedScreenShownLine)) << "a story dialog's line";
    float played = 0;
    for (; played < 2.5f; played += kStep)
        Step();
    Shot("movie");
    EXPECT_EQ(callbacks, 0) << "still playing at 2.5 s";
    // The picture (256..768 x 192..576, y up) shows the drawn camp the right
    // way up, not the backdrop: the lake across its middle, the meadow low down.
    const uint32_t lake = At(300, 357), meadow = At(300, 230);
    EXPECT_GT(Blue(lake), Red(lake) + 50) << std::hex << lake;
    EXPECT_GT(Green(meadow), Red(meadow) + 40) << std::hex << meadow;
    EXPECT_GT(Green(meadow), Blue(meadow) + 40) << std::hex << meadow;
    EXPECT_TRUE(StepUntilCalledBack(2.5f));
    EXPECT_EQ(callbacks, 1);
}

// A level's own scene given to either round: nothing in it to pair or to
// find. The round says so, claims no win, closes and calls back, and holds
// no click.
TEST_F(SampleScreensTest, ALevelsSceneGivenToARoundClosesAtOnce) {
    for (const char* call : {"show_game('location1', 'done')", "show_ispy('location1', 'done')"}) {
        SCOPED_TRACE(call);
        callbacks = 0;
        m_log->Clear();
        ASSERT_TRUE(script->Run(call));
        auto* game = dynamic_cast<cMiniGameWindow*>(manager->GetModalTop());
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(StepUntilCalledBack(1.0f)) << "state " << game->GetState();
        EXPECT_EQ(callbacks, 1);
        EXPECT_FALSE(game->IsVisible());
        EXPECT_EQ(manager->GetModalTop(), nullptr);
        EXPECT_FALSE(m_log->Contains(cMiniGameWindow::kWonLine));
        for (int i = 0; i < 8; ++i)
            Step();
        EXPECT_EQ(callbacks, 1);
    }
}

} // namespace
