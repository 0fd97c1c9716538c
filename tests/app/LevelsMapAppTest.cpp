// The levels map as a player meets it in the real program, headless: "Play"
// in the main menu leads to the map with location 1 open and lit under the
// pointer while the others show closed and location 6 is not there yet;
// clicking location 1 zooms into its level, which opens with its goals;
// the in-game menu's "Map" (after its question) brings the map back; the
// technologies screen keeps the locations out of sight while it is open.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/image/PngReader.h"
#include "game/progress/GameProfile.h"
#include "game/shell/GameApplication.h"
#include "game/shell/ScriptedScreenFunctions.h"
#include "tests/app/SampleGame.h"
#include "tests/app/SampleGameFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// Input in design points, y down: the name, then Play in the main menu.
constexpr const char* kNameAndPlay = "40 text Ann; 45 keydown enter; 47 keyup enter; 80 move 512 276; 85 down; 87 up";
constexpr const char* kPlay = "40 move 512 276; 45 down; 47 up";
// Location 1's button (90..186 x 180..252, y up).
constexpr const char* kClickLocation1 = "120 move 138 552; 125 down; 127 up";
// In the level: the goals window's OK, the panel's "menu", the menu's
// "Map" and the question's "Yes".
constexpr const char* kLevelToMap = "380 move 512 530; 385 down; 387 up; 410 move 979 23; 415 down; 417 up; "
                                    "440 move 512 356; 445 down; 447 up; 470 move 422 452; 475 down; 477 up";

// Faces of the location atlas' cells, as their 0..1 colours.
constexpr app_test::Tint kHoverFace{0xb8 / 255.0f, 0xf0 / 255.0f, 0x70 / 255.0f};
constexpr app_test::Tint kNormalFace{0x6f / 255.0f, 0xbf / 255.0f, 0x4a / 255.0f};

// While it lives, this process's standard error, and so a child's it
// starts, goes to the file.
class StandardErrorToFile {
public:
    explicit StandardErrorToFile(const std::string& path) {
        std::fflush(stderr);
        m_saved = dup(2);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
    }
    ~StandardErrorToFile() {
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, 2);
            close(m_saved);
        }
    }
    StandardErrorToFile(const StandardErrorToFile&) = delete;
    StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

private:
    int m_saved = -1;
};

class LevelsMapRun : public app_test::SampleLevelsRun {
protected:
    int Count(int x0, int y0, int x1, int y1, app_test::Tint colour) const {
        return app_test::CountNear(shot, x0, y0, x1, y1, colour, 6);
    }
    // Pixels that show location1's meadow.
    int Meadow(int x0, int y0, int x1, int y1) const {
        static const std::set<uint32_t> grass = app_test::PaintedColours("grass", 0, 0, 128, 128);
        return app_test::CountNearAny(shot, x0, y0, x1, y1, grass, 6);
    }
    // Location N's face, 24 x 16 design points round its middle.
    int Face(int x, int y, app_test::Tint colour) const { return Count(x + 36, y + 28, x + 60, y + 44, colour); }

    // The one player's file as the game reads it.
    void ReadProfile(cGameProfile& profile, std::string& path) const {
        for (const auto& entry : std::filesystem::directory_iterator(xdg / "Marrowby games/Pellorin"))
            if (entry.path().extension() == ".profile")
                path = entry.path().string();
        ASSERT_FALSE(path.empty()) << "the player's file";
        ASSERT_TRUE(profile.LoadFromFile(path)) << path;
    }
    // The player's file, changed the way played locations leave it.
    template <class Change>
    void EditProfile(Change change) {
        cGameProfile profile;
        std::string path;
        ASSERT_NO_FATAL_FAILURE(ReadProfile(profile, path));
        change(profile);
        ASSERT_TRUE(profile.SaveToFile(path)) << path;
    }
};

TEST_F(LevelsMapRun, PlayShowsTheMapWithLocationOneOpen) {
    // Mira's greeting stands over location 6's place until it is answered ("Later").
    ASSERT_NO_FATAL_FAILURE(
        Run(std::string(kNameAndPlay) + "; 200 move 880 530; 205 down; 207 up; 230 move 138 552", 260));
    EXPECT_EQ(Lines(cGameApplication::kMapShownLine), 1u) << log;
    const int faceArea = 24 * 16 * 768 / 1024 * 576 / 768;
    EXPECT_GT(Face(90, 180, kHoverFace), faceArea / 2) << "location 1 lights up under the pointer";
    EXPECT_EQ(Face(250, 300, kNormalFace) + Face(250, 300, kHoverFace), 0) << "location 2 is closed";
    // The far island's picture where location 6 would stand.
    const std::set<uint32_t> farIsland = app_test::PaintedColours("map_island1", 50, 105, 87, 145);
    EXPECT_GT(app_test::CountNearAny(shot, 830, 350, 900, 400, farIsland, 6), 70 * 50 * 9 / 16 / 2)
        << "location 6 is not shown";
}

TEST_F(LevelsMapRun, ALocationLeadsIntoItsLevel) {
    ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 100));
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; " + kClickLocation1, 340));
    EXPECT_EQ(Lines(std::string(cGameApplication::kLevelShownLine) + "location1"), 1u) << log;
    EXPECT_EQ(Lines(cGameApplication::kMapShownLine), 1u) << log;
    EXPECT_EQ(log.find("has no level scene"), std::string::npos) << log;
    EXPECT_EQ(Face(90, 180, kNormalFace) + Face(90, 180, kHoverFace), 0) << "the map has gone for the level";
    // The level's meadow below the camp's road, left of the goals window.
    EXPECT_GT(Meadow(20, 232, 240, 272), 220 * 40 / 2) << "the level is drawn";
}

TEST_F(LevelsMapRun, TheTrialHouseOpensARoundOfTheCardGame) {
    // The game's script puts the trial house on the map (600..648 x 140..188, y up).
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kNameAndPlay) + "; 140 move 624 604; 145 down; 147 up", 200));
    EXPECT_EQ(Lines(cGameApplication::kMapShownLine), 1u) << log;
    EXPECT_EQ(Lines(std::string(kScriptedScreenShownLine) + "card_round"), 1u) << log;
    // The round's skip and menu buttons (660 and 840 .. +160 x 24..68, y up)
    // carry their words in white.
    for (int x : {660, 840}) {
        EXPECT_GT(app_test::CountNear(shot, x, 24, x + 160, 68, {1.0f, 1.0f, 1.0f}, 40), 20)
            << "the label of the button at " << x;
    }
}

// A per-user folder that cannot be made (a file stands where its parent
// would be): the game plays as in a folder that takes no file, with the
// player in memory. Mira greets on the map, and location 1 opens with its
// goals and its clock, not won at once. The log has no file then: it is
// read from the program's standard error.
TEST_F(LevelsMapRun, WithNoPerUserFolderANewPlayerPlaysAsInAFolderThatTakesNoFile) {
    test::WriteFile(xdg / "file", "a file where a folder should be");
    const std::string errors = game / "stderr.txt";
    {
        StandardErrorToFile redirect(errors);
        ASSERT_NO_FATAL_FAILURE(Run(std::string(kNameAndPlay) + "; 200 move 880 530; 205 down; 207 up; " +
                                        "240 move 138 552; 245 down; 247 up",
                                    560, {"XDG_DATA_HOME=" + xdg / "file/sub"}));
    }
    log = test::ReadFile(errors);
    EXPECT_TRUE(Logged("You can play, but nothing you do is kept")) << log;
    EXPECT_EQ(Lines(std::string(cGameApplication::kLevelShownLine) + "location1"), 1u) << log;
    EXPECT_FALSE(Logged("Level complete")) << log;
    EXPECT_FALSE(Logged("Results window shown")) << log;
    EXPECT_FALSE(Logged("profile_damaged_title")) << log;
    EXPECT_FALSE(std::filesystem::exists(xdg / "file/sub"));
}

TEST_F(LevelsMapRun, TheInGameMenusMapButtonLeadsBackToTheMap) {
    ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 100));
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; " + kClickLocation1 + "; " + kLevelToMap, 700));
    EXPECT_EQ(Lines(std::string(cGameApplication::kLevelShownLine) + "location1"), 1u) << log;
    EXPECT_EQ(Lines(cGameApplication::kMapShownLine), 2u) << "shown again after the level" << log;
    EXPECT_GT(Face(90, 180, kNormalFace) + Face(90, 180, kHoverFace), 0) << "location 1 is there again";
    // The strait between the islands, meadow in the level.
    EXPECT_EQ(Meadow(684, 200, 698, 380), 0) << "the level has gone";
}

// The map's income comes every 30 seconds while the technologies screen is
// open; the map's refresh then must not bring back the closed-look copies
// of the hidden location buttons, which would stand there as dark boxes.
TEST_F(LevelsMapRun, TheTechnologiesScreenKeepsTheLocationsHiddenAsTheIncomeComes) {
    ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 100));
    // Three cups bring the technologies button; the welcome quest is over.
    ASSERT_NO_FATAL_FAILURE(EditProfile([](cGameProfile& profile) {
        for (const char* name : {"location1", "location2", "location3"})
            profile.m_locationResults[name] = {cLocationResult::kBronze, 20};
        profile.m_questStartup["quest_intro"] = "on_resume";
        profile.m_questProgress["quest_intro"] = "done";
    }));
    // The technologies button; the pointer then rests on the first
    // technology's button, so its bubble shows; 100 ms a frame, so the
    // income comes while the screen is open.
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; 100 move 946 96; 105 down; 107 up; 150 move 372 346", 500,
                                {"PELLORIN_TEST_FRAME_STEP_MS=100", "PELLORIN_TEST_DRAW_EVERY=10"}));
    EXPECT_EQ(Lines(cGameApplication::kMapShownLine), 1u) << log;
    EXPECT_EQ(Lines(cGameApplication::kTechnologiesShownLine), 1u) << log;
    EXPECT_EQ(Lines(cGameApplication::kTechnologiesClosedLine), 0u) << log;
    cGameProfile profile;
    std::string path;
    ASSERT_NO_FATAL_FAILURE(ReadProfile(profile, path));
    EXPECT_GT(profile.m_wealth, 0) << "the map's income came meanwhile";
    // The closed look: the plain white quad under the shadow's tint.
    constexpr app_test::Tint kClosedLook{0.3f, 0.28f, 0.32f};
    for (const auto& [x, y] : {std::pair{90, 180}, {250, 300}, {110, 420}}) {
        SCOPED_TRACE(x);
        EXPECT_LT(Count(x, y, x + 96, y + 72, kClosedLook), 50) << "no dark box where a location stood";
        EXPECT_EQ(Face(x, y, kNormalFace) + Face(x, y, kHoverFace), 0) << "the location itself stays hidden";
    }
}

// The trial house under the pointer shows its whole lit picture, and the
// fountain by the lake tower is a fountain, not another house.
TEST_F(LevelsMapRun, TheTrialHouseLightsUpWholeAndTheFountainIsAFountain) {
    ASSERT_NO_FATAL_FAILURE(Run(kNameAndPlay, 100));
    ASSERT_NO_FATAL_FAILURE(EditProfile([](cGameProfile& profile) {
        profile.m_locationResults["location5"] = {cLocationResult::kBronze, 20};
        profile.m_appliedBonuses.push_back("fountain");
        profile.m_questStartup["quest_intro"] = "on_resume";
        profile.m_questProgress["quest_intro"] = "done";
    }));
    // The trial house stands at 600..648 x 140..188 (y up).
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPlay) + "; 120 move 624 604", 160));
    EXPECT_EQ(Lines(cGameApplication::kMapShownLine), 1u) << log;
    // The lit house's dark outline and door under the house's blue tint,
    // as much of it in each half, and its door in the middle.
    constexpr app_test::Tint kLitOutline{0x24 / 255.0f * 0.5f, 0x22 / 255.0f * 0.8f, 0x1f / 255.0f * 0.95f};
    const int left = Count(600, 140, 624, 188, kLitOutline);
    const int right = Count(624, 140, 648, 188, kLitOutline);
    EXPECT_GT(left, 100);
    EXPECT_GT(right, 100);
    EXPECT_LT(std::abs(left - right), (left + right) / 4) << "the whole house, not a part of it";
    EXPECT_GT(Count(622, 145, 626, 154, kLitOutline), 4 * 9 / 2) << "its door in the middle";
    // The fountain's picture where it stands (416..464 x 226..274, y up).
    const std::set<uint32_t> fountain = app_test::DrawnColours("fountain");
    EXPECT_GT(app_test::CountNearAny(shot, 416, 226, 464, 274, fountain, 6), 48 * 48 / 4) << "the fountain";
}

} // namespace
