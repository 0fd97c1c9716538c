#pragma once
// The sample campaign played through the real program, headless: a game
// folder with the whole sample, one per-user folder kept across the runs,
// and runs driven by the input scripts of tests/app/campaign (one file per
// stage, frames counted from the stage's start, put one after another with
// their frame offsets). Every frame is 100 ms of play, so a frame of a
// script is the same moment of play on any machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "game/progress/GameProfile.h"
#include "game/shell/GameApplication.h"
#include "game/shell/InputScript.h"
#include "tests/app/MainRoad.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace campaign_test {

constexpr int kFrameStepMs = 100;

// One stage's input: its steps (frames from the stage's start) and how many
// frames the stage lasts, from the file's "N end" line.
struct sScript {
    std::string name;
    std::vector<std::pair<long, std::string>> steps; // frame, the rest of the line
    long length = 0;
};

inline std::string ScriptPath(const std::string& name) {
    return test::SourceDir() + "/tests/app/campaign/" + name + ".txt";
}

// Reads tests/app/campaign/NAME.txt. Every line but the comments and the
// closing "N end" is a step of the program's input script; a step at or
// after the end, or a file without an end, is a fault of the file.
inline bool ReadScript(const std::string& name, sScript& script, std::string& error) {
    script = sScript{name, {}, 0};
    const std::string path = ScriptPath(name);
    if (!test::FileExists(path)) {
        error = path + " is missing";
        return false;
    }
    int lineNumber = 0;
    for (const std::string& raw : test::SplitLines(test::ReadFile(path))) {
        ++lineNumber;
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#')
            continue;
        std::istringstream in(raw);
        long frame = -1;
        std::string rest;
        const std::string where = name + ".txt:" + std::to_string(lineNumber) + ": ";
        if (!(in >> frame)) {
            error = where + "no frame number: " + raw;
            return false;
        }
        std::getline(in >> std::ws, rest);
        if (frame < 1) {
            error = where + "frames count from 1: " + raw;
            return false;
        }
        if (script.length > 0) {
            error = where + "a step after the end: " + raw;
            return false;
        }
        if (rest == "end") {
            script.length = frame;
            continue;
        }
        if (!script.steps.empty() && frame < script.steps.back().first) {
            error = where + "frames go back: " + raw;
            return false;
        }
        script.steps.emplace_back(frame, rest);
    }
    if (script.length == 0) {
        error = name + ".txt has no \"N end\" line";
        return false;
    }
    return true;
}

// The stages one after another in one input script: each stage's frames are
// moved on by the lengths of the stages before it. The program's own parser
// reads the result, so a step it would refuse fails here, with its line.
inline bool ComposeScripts(const std::vector<sScript>& scripts, std::string& text, long& frames, std::string& error) {
    text.clear();
    frames = 0;
    for (const sScript& script : scripts) {
        text += "# " + script.name + " from frame " + std::to_string(frames) + "\n";
        for (const auto& [frame, step] : script.steps)
            text.append(std::to_string(frames + frame)).append(" ").append(step).append("\n");
        frames += script.length;
    }
    cInputScript parsed;
    return parsed.Parse(text, &error);
}

// How often a run draws a frame: the play is the same whichever, and a
// drawn frame costs most of a frame's time. PELLORIN_CAMPAIGN_DRAW_EVERY=1
// draws all (to watch one with PELLORIN_CAMPAIGN_SHOTS).
inline std::string DrawEvery() {
    const char* asked = std::getenv("PELLORIN_CAMPAIGN_DRAW_EVERY");
    return asked && *asked ? asked : "10";
}

// The game folder and the player's folder, and runs of the program in them.
class CampaignRun : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::MakeSampleGameFolder(game.Path(), true, &error)) << error;
        test::CopyLevelData(game.Path());
        // The links a player follows reach a stand-in for the desktop's
        // opener, first on the program's PATH, which notes them instead of
        // starting a browser.
        test::MakeDirs(game / "desktop");
        const std::string opener = game / "desktop/xdg-open";
        test::WriteFile(opener, "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/opened.txt\"\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    }

    // The links handed to the desktop's opener so far, one a line.
    std::string OpenedLinks() const {
        const std::string path = game / "desktop/opened.txt";
        return test::FileExists(path) ? test::ReadFile(path) : std::string();
    }

    // One run of the stages' scripts, one after another. From the logos when
    // fromTheStart, else from the main menu. Keeps the log and the last frame;
    // the run's real seconds go to the test's record under the run's name.
    void Run(const std::vector<std::string>& stages, bool fromTheStart, const std::string& record) {
        std::vector<sScript> scripts;
        for (const std::string& name : stages) {
            sScript script;
            std::string error;
            ASSERT_TRUE(ReadScript(name, script, error)) << error;
            scripts.push_back(std::move(script));
        }
        std::string text, error;
        long frames = 0;
        ASSERT_TRUE(ComposeScripts(scripts, text, frames, error)) << error << "\n" << text;
        const std::string inputPath = game / "input.txt";
        test::WriteFile(inputPath, text);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(app_test::RunSampleGame(
            game, xdg,
            {"PELLORIN_TEST_FRAME_STEP_MS=" + std::to_string(kFrameStepMs), "PELLORIN_TEST_INPUT=" + inputPath,
             "ALSOFT_DRIVERS=null", "PELLORIN_TEST_DRAW_EVERY=" + DrawEvery(), DesktopPath()},
            static_cast<int>(frames), fromTheStart, log, shot));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.1f", seconds);
        RecordProperty(record + "_real_seconds", figure);
        std::printf("[ campaign ] %s: %ld frames (%.1f min of play) in %s s\n", record.c_str(), frames,
                    static_cast<double>(frames) * kFrameStepMs / 60000.0, figure);
        if (const char* folder = std::getenv("PELLORIN_CAMPAIGN_SHOTS"))
            std::filesystem::copy_file(game / "last_frame.png", std::string(folder) + "/" + record + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }

    std::string DesktopPath() const {
        const char* path = std::getenv("PATH");
        std::string variable = "PATH=";
        return variable.append(game / "desktop").append(":").append(path ? path : "/usr/bin:/bin");
    }

    size_t Lines(const std::string& line) const {
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    }
    bool Logged(const std::string& line) const { return Lines(line) > 0; }

    // The lines, each found after the one before it in the log.
    void ExpectInOrder(const std::vector<std::string>& lines) const {
        size_t at = 0;
        for (const std::string& line : lines) {
            const size_t found = log.find(line, at);
            EXPECT_NE(found, std::string::npos) << "\"" << line << "\" after the lines before it\n" << log;
            if (found == std::string::npos)
                return;
            at = found + line.size();
        }
    }

    std::string ProfilePath() const {
        std::string found;
        for (const auto& entry : std::filesystem::directory_iterator(xdg / "Marrowby games/Pellorin"))
            if (entry.path().extension() == ".profile") {
                EXPECT_TRUE(found.empty()) << "one player: " << found << " and " << entry.path();
                found = entry.path().string();
            }
        EXPECT_FALSE(found.empty()) << "the player's file";
        return found;
    }
    // The player's file as the game reads it back.
    void ReadProfile(cGameProfile& profile) const {
        const std::string path = ProfilePath();
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(profile.LoadFromFile(path)) << path;
    }
    // Changes the player's file the way played locations would have left it:
    // a saved state a later stage starts from.
    template <class Change>
    void EditProfile(Change change) {
        cGameProfile profile;
        ASSERT_NO_FATAL_FAILURE(ReadProfile(profile));
        change(profile);
        ASSERT_TRUE(profile.SaveToFile(ProfilePath()));
    }

    int CountNear(int x0, int y0, int x1, int y1, app_test::Tint colour, int tolerance = 8) const {
        return app_test::CountNear(shot, x0, y0, x1, y1, colour, tolerance);
    }

    test::TempDir game;
    test::TempDir xdg;
    std::string log;
    cImage shot;
};

} // namespace campaign_test
