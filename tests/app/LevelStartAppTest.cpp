// Hostile location scripts through the real program, headless: the first
// location's script stuck in an endless loop in "Initialize", and one whose
// "OnLoading" asks for its own level again. A click on the location tells
// the player it is unavailable and leaves him on the map; the game goes on,
// nothing is recorded for the location, and the program ends normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/progress/GameProfile.h"
#include "game/shell/GameApplication.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Input in design points, y down: the name, then Play in the main menu.
constexpr const char* kNameAndPlay = "40 text Ann; 45 keydown enter; 47 keyup enter; 80 move 512 276; 85 down; 87 up";
// Play, then location 1's button (90..186 x 180..252, y up).
constexpr const char* kPlayLocation1 = "40 move 512 276; 45 down; 47 up; 120 move 138 552; 125 down; 127 up";

// Faces of the location atlas' cells, as their 0..1 colours.
constexpr app_test::Tint kHoverFace{0xb8 / 255.0f, 0xf0 / 255.0f, 0x70 / 255.0f};
constexpr app_test::Tint kNormalFace{0x6f / 255.0f, 0xbf / 255.0f, 0x4a / 255.0f};

class HostileLocationRun : public app_test::SampleLevelsRun {
protected:
    // Location 1's own script with a function put in its place (the later
    // definition is the one the level calls).
    void ReplaceFunction(const std::string& function) {
        const std::string path = game / "data/level/location1.lua";
        test::WriteFile(path, test::ReadFile(path) + "\n" + function + "\n");
    }
    int LocationOneFace() const {
        return app_test::CountNear(shot, 126, 208, 150, 224, kNormalFace, 6) +
               app_test::CountNear(shot, 126, 208, 150, 224, kHoverFace, 6);
    }
    bool LocationOneHasACup() const {
        for (const auto& entry : std::filesystem::directory_iterator(xdg / "Marrowby games/Pellorin")) {
            if (entry.path().extension() != ".profile")
                continue;
            cGameProfile profile;
            EXPECT_TRUE(profile.LoadFromFile(entry.path().string()));
            const auto it = profile.m_locationResults.find("location1");
            return it != profile.m_locationResults.end() && it->second.m_cup != cLocationResult::kNoCup;
        }
        ADD_FAILURE() << "no player's file";
        return false;
    }
};

TEST_F(HostileLocationRun, ALocationWhoseScriptBreaksItsStartLeavesThePlayerOnTheMap) {
    const struct {
        const char* what;
        const char* function;
        const char* reason;
        const char* scriptLine;
    } cases[] = {
        {"an endless Initialize", "function Initialize() while true do end end",
         "its script failed as the level started", "stopped: more than 200000000 instructions in one call"},
        {"an OnLoading that loads its own level", "function OnLoading() load_level(\"location1\") end",
         "its script asked for \"location1\" as the level started", nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 100));
    const std::string original = test::ReadFile(game / "data/level/location1.lua");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFile(game / "data/level/location1.lua", original);
        ReplaceFunction(c.function);
        ASSERT_NO_FATAL_FAILURE(Run(kPlayLocation1, 300));
        EXPECT_TRUE(Logged(std::string("Location \"location1\" cannot run: ") + c.reason)) << log;
        if (c.scriptLine) {
            EXPECT_TRUE(Logged(c.scriptLine)) << log;
        }
        EXPECT_FALSE(Logged(cGameApplication::kLevelShownLine)) << log;
        EXPECT_EQ(Lines(cGameApplication::kMapShownLine), 2u) << "the map, then the map again" << log;
        EXPECT_GT(LocationOneFace(), 24 * 16 / 4) << "location 1 is on screen again";
        EXPECT_FALSE(LocationOneHasACup());
    }
}

} // namespace
