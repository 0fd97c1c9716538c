#pragma once
// A game folder holding the sample content (the scenes and texts from data/,
// the mesh scenes, pictures and sounds made by the sample-content code, the
// fonts by the font baker) and a per-user folder of its own; runs the real
// program there and reads the picture of its last frame and its log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngReader.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/scenec/SampleContent.h"
#include "tests/support/TestSupport.h"

namespace app_test {

inline int RunGame(const std::string& gameFolder, const std::string& xdg, const std::vector<std::string>& env) {
    return test::RunProgram(PELLORIN_BINARY, gameFolder, xdg, {}, env);
}

class GameFolderTest : public testing::Test {
protected:
    void SetUp() override {
        test::MakeDirs(game / "data/ui");
        test::MakeDirs(game / "data/texts");
        for (const char* scene : {"start", "options"})
            std::filesystem::copy_file(test::SourceDir() + "/data/ui/" + scene + ".rscene",
                                       game / ("data/ui/" + std::string(scene) + ".rscene"));
        std::filesystem::copy_file(test::SourceDir() + "/data/texts/texts.xml", game / "data/texts/texts.xml");
        std::string error;
        ASSERT_TRUE(samplecontent::WriteSampleContent(samples, game / "data", &error)) << error;
        ASSERT_TRUE(fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, game / "data", &error))
            << error;
    }

    // Runs the program for the frames, with the test variables given, keeps
    // its log in log and reads the picture of its last frame.
    void Run(cImage& shot, std::vector<std::string> env = {}, int frames = 5) {
        const std::string shotPath = game / "last_frame.png";
        env.push_back("PELLORIN_TEST_CLOSE_AFTER_FRAMES=" + std::to_string(frames));
        env.push_back("PELLORIN_TEST_SCREENSHOT=" + shotPath);
        ASSERT_EQ(RunGame(game.Path(), xdg.Path(), env), 0);
        const std::string logPath = xdg / "Marrowby games/Pellorin/Pellorin_0.txt";
        log = test::ReadFile(logPath);
        std::filesystem::remove(logPath);
        const std::string bytes = test::ReadFile(shotPath);
        ASSERT_TRUE(ReadPngImage(cByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), shot));
        ASSERT_GT(shot.width, 0u);
        ASSERT_GT(shot.height, 0u);
    }
    // The pixel at a design-screen place (1024 x 768, y up).
    static uint32_t At(const cImage& shot, float x, float y) {
        const uint32_t px = static_cast<uint32_t>(x * shot.width / 1024.0f);
        const uint32_t py = static_cast<uint32_t>((768.0f - y) * shot.height / 768.0f);
        return shot.ArgbAt(px, py);
    }

    const std::string samples = test::SourceDir() + "/tools/scenec/sample";
    test::TempDir game;
    test::TempDir xdg;
    std::string log;
};

} // namespace app_test
