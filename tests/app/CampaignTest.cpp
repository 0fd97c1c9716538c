// The sample campaign as a player goes through it, in the real program,
// headless, at a fixed frame step with a played-in input script: a new
// player types a name; location after location is won with at least bronze,
// each back on the levels map with its cup; a restart on the same player's
// folder finds every result on the map and in the player's file.
//
// A whole campaign takes long under the sanitizers, so the cases split it:
// - "whole" (the default of an optimised build): one player from the first
//   start through every location to the restart;
// - "budget" (the default of a sanitizer build): the new player, and a
//   restart on a player's file that holds every result, and location 1
//   alone (a location is thousands of frames, a minute or two under the
//   sanitizers);
// - "stages": every stage alone, each location from a player's file that
//   holds what the locations before it give (to work on one location).
// PELLORIN_CAMPAIGN=whole|budget|stages picks one at run time.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/progress/GameProfile.h"
#include "game/level/GameLevel.h"
#include "game/level/UnstableBuilding.h"
#include "game/level/UpgradableBuilding.h"
#include "game/shell/GameApplication.h"
#include "game/shell/MiniGameWindow.h"
#include "tests/app/Campaign.h"
#include "tests/app/MainRoad.h"
#include "tests/support/TestSupport.h"

namespace {

using campaign_test::CampaignRun;

constexpr const char* kPlayer = "Ann";
constexpr int kLocations = 6;
// The one location the sanitizer build plays (a location takes a minute or
// two there; the optimised build plays them all).
constexpr int kBudgetLocation = 1;

enum class eMode { kWhole, kBudget, kStages };

eMode Mode() {
    if (const char* asked = std::getenv("PELLORIN_CAMPAIGN")) {
        if (std::strcmp(asked, "whole") == 0)
            return eMode::kWhole;
        if (std::strcmp(asked, "budget") == 0)
            return eMode::kBudget;
        if (std::strcmp(asked, "stages") == 0)
            return eMode::kStages;
        ADD_FAILURE() << "PELLORIN_CAMPAIGN is whole, budget or stages, not \"" << asked << "\"";
    }
    return PELLORIN_CAMPAIGN_WHOLE ? eMode::kWhole : eMode::kBudget;
}

const char* ModeName(eMode mode) {
    return mode == eMode::kWhole ? "whole" : mode == eMode::kBudget ? "budget" : "stages";
}

// What a location's stage must show besides its result: lines the screens
// met during it or right after it write.
struct sLocationStage {
    int number;
    std::vector<std::string> screenLines;
    // Stages played on the main menu before it leads to the map.
    std::vector<std::string> preludes = {};
};

const std::vector<sLocationStage>& LocationStages() {
    static const std::vector<sLocationStage> stages = {
        // The welcome question answered "Yes" on the way in: the story's
        // opening dialog; after the result, the opening movie.
        {1, {"Scripted screen shown: intro", "Movie shown: intro"}},
        // The trial house's card round on the map, won; the letter from the
        // village 20 s into the level; Mira's word on where materials are
        // bought once the stock runs low.
        {2,
         {"Scripted screen shown: card_round", "Mini-game won: card_round", "Scripted screen shown: letter",
          "Guide says: quests\\tips\\materials"}},
        // The ranger's hidden-object round played to its end; an old lodge
        // broken down and mended by a click; a guest fetched from the lake.
        {3,
         {"Scripted screen shown: ispy_round", "Mini-game won: ispy_round", "Breakdown: hotel_button_0",
          "Repair complete: hotel_button_0", "Tourist rescued, reward "}},
        // On the map before it: the technologies screen opened and closed,
        // the awards room, a level of the research tree and a research
        // started in the lab; in it snow, eagles and a lodge's upgrades.
        {4,
         {cGameApplication::kTechnologiesShownLine, cGameApplication::kTechnologiesClosedLine,
          cGameApplication::kAwardRoomShownLine, "Research level bought: raiting_button_0 ",
          "Research started: ", std::string(cGameLevel::kSnowLine) + "location4",
          std::string(cGameLevel::kEagleLine) + "location4",
          std::string(cUpgradableBuilding::kUpgradeCompleteLine) + "hotel_button_0 at level 2",
          "Guide says: quests\\tips\\neighbour_lodge"}},
        // The hosts' talk on the summit, the neighbour's lodge bought by its
        // sale sign, the swimmer in the tarn fetched, and back on the map the
        // fifth cup's lake tower rising out of its cloud.
        {5,
         {"Scripted screen shown: summit", "Building bought: hotel_button_0",
          "The helicopter flies out to a tourist in the water", "The levels map raises building0 out of its cloud"}},
        // The main menu's ways out, each pressed and closed: the rating
        // prompt put off, more games and the store handed to the desktop,
        // the newsletter, the credits. On the map the route to the far
        // island bought; after the coast's result the closing dialog.
        {6,
         {"Analytics event \"Rating from main menu shown\"", "Analytics event \"ratePrompt_tiped\": button = later",
          "Opening with the shell: https://go.marrowby.example/Pellorin-More",
          "Analytics event \"Thornlet_email_tapped\"", "Opening with the shell: https://go.marrowby.example/pellorin-Store",
          "Credits shown", "Blueprint bought: route_1"},
         {"menu_tour"}},
    };
    return stages;
}

std::string LocationName(int number) { return "location" + std::to_string(number); }

// Whether a location has an input script played in for it; a stage without
// one is skipped, with the reason, rather than passed.
bool HasScript(int number) { return test::FileExists(campaign_test::ScriptPath(LocationName(number))); }

// The location button's design rectangle on the levels map (y up), where its
// cup stands at the top right; only the buttons a check looks at.
struct sMapButton {
    int number;
    int x, y;
};
// Location 6 stands on the far island, under the welcome question's page.
constexpr sMapButton kMapButtons[] = {{1, 90, 180}, {2, 250, 300}, {3, 110, 420}, {4, 300, 500}, {5, 470, 360}};

class Campaign : public CampaignRun {
protected:
    // The first start: logos, loading, the name, "Play", the map.
    void NewPlayer() {
        ASSERT_NO_FATAL_FAILURE(Run({"new_player"}, true, "new_player"));
        ExpectInOrder({"Logo shown: ", "Loading screen shown", "Main menu shown",
                       "The name entry asks for a player's name", cGameApplication::kMapShownLine});
        EXPECT_EQ(Lines("The game goes from the main menu to the levels map"), 1u) << log;
        EXPECT_EQ(app_test::NoisyLines(log), "") << "the first start";
        cGameProfile profile;
        ASSERT_NO_FATAL_FAILURE(ReadProfile(profile));
        EXPECT_TRUE(Logged(std::string("Progress saved for ") + kPlayer)) << log;
        EXPECT_TRUE(profile.m_locationResults.empty() ||
                    std::all_of(profile.m_locationResults.begin(), profile.m_locationResults.end(),
                                [](const auto& entry) { return entry.second.m_cup == cLocationResult::kNoCup; }))
            << "a new player has no cup";
    }

    // A player made by a short first run, for a stage that starts later on.
    void QuickPlayer() {
        ASSERT_NO_FATAL_FAILURE(app_test::RunSampleGame(game, xdg, {"PELLORIN_TEST_MOUSE=40 text Ann; 45 keydown enter; 47 keyup enter"},
                                                        60, false, log, shot));
        ASSERT_FALSE(ProfilePath().empty()) << log;
    }

    // From the main menu into the location, played to its end and back on
    // the map; the result is in the player's file.
    void PlayLocation(int number) {
        const std::string name = LocationName(number);
        SCOPED_TRACE(name);
        std::vector<std::string> stages;
        for (const sLocationStage& stage : LocationStages())
            if (stage.number == number)
                stages = stage.preludes;
        stages.push_back("to_map");
        stages.push_back(name);
        ASSERT_NO_FATAL_FAILURE(Run(stages, false, name));
        EXPECT_EQ(Lines(cGameApplication::kLevelShownLine + name), 1u) << log;
        const std::string complete = "Level complete: " + name + ", cup ";
        const size_t at = log.find(complete);
        ASSERT_NE(at, std::string::npos) << "the level was not won\n" << log;
        const int cup = std::atoi(log.c_str() + at + complete.size());
        EXPECT_GE(cup, cLocationResult::kBronze) << "at least bronze";
        ExpectInOrder({complete, "Results window shown", "The level " + name + " hands back to the levels map",
                       cGameApplication::kMapShownLine, std::string("Progress saved for ") + kPlayer});
        for (const sLocationStage& stage : LocationStages())
            if (stage.number == number)
                for (const std::string& line : stage.screenLines) {
                    EXPECT_TRUE(Logged(line)) << "the screen of \"" << line << "\"\n" << log;
                    // The stage plays each of its rounds once.
                    if (line.rfind(cMiniGameWindow::kWonLine, 0) == 0) {
                        EXPECT_EQ(Lines(line), 1u) << log;
                    }
                }
        if (number == kLocations) {
            // The story ends after the last result with its closing dialog; the credits stay on the
            // main menu, where the menu tour pressed them once.
            ExpectInOrder({complete, cGameApplication::kMapShownLine, "Scripted screen shown: outro"});
            EXPECT_EQ(Lines("Credits shown"), 1u) << log;
            // The dialog closed again: the far island shows with the coast's cup.
            EXPECT_GT(MetalPixels(880, 390, 930, 430), 100) << "the coast's cup on the map after the closing dialog";
            const std::string links = OpenedLinks();
            for (const char* link : {"Pellorin-More", "pellorin-Store"}) {
                EXPECT_NE(links.find(link), std::string::npos) << "the desktop was asked for " << link << ": " << links;
            }
        }
        EXPECT_EQ(app_test::NoisyLines(log), "") << name;
        // The player buys materials where and when the guide points at them,
        // not from knowing the game.
        if (number == 2 || number == 4) {
            const size_t pointed = log.find("Guide points at: material_tab");
            const size_t ordered = log.find("Delivery ordered on page_4");
            EXPECT_TRUE(ordered == std::string::npos || (pointed != std::string::npos && pointed < ordered))
                << "materials bought before the guide pointed at them\n" << log;
        }
        if (number == 4)
            ExpectTheMapAsTheTechnologiesLeftIt();
        if (number == 5) {
            // The lake tower stands on the map once it has risen: its cream body.
            EXPECT_GT(CountNear(362, 240, 398, 288, {0.95f, 0.89f, 0.75f}), 500) << "the lake tower on the map";
        }

        cGameProfile profile;
        ASSERT_NO_FATAL_FAILURE(ReadProfile(profile));
        EXPECT_EQ(profile.m_locationResults[name].m_cup, cup) << "the file keeps the cup";
        EXPECT_GT(profile.m_locationResults[name].m_tourists, 0) << "and the guests of the level";
        RecordProperty(name + "_cup", cup);
        RecordProperty(name + "_play_seconds", static_cast<int>(profile.m_levelTime));
        const size_t breakdowns = Lines(cUnstableBuilding::kBrokenLine);
        RecordProperty(name + "_breakdowns", static_cast<int>(breakdowns));
        std::printf("[ campaign ] %s: cup %d after %.1f min of play, %zu breakdowns\n", name.c_str(), cup,
                    profile.m_levelTime / 60.0, breakdowns);
        m_won.push_back(number);
    }

    // A later start on the same player's folder: the map shows each won
    // location's cup, and the player's file reads back with them.
    void Restart() {
        ASSERT_NO_FATAL_FAILURE(Run({"to_map"}, false, "restart"));
        EXPECT_EQ(Lines(cGameApplication::kMapShownLine), 1u) << log;
        EXPECT_EQ(app_test::NoisyLines(log), "") << "the restart";
        for (const sMapButton& button : kMapButtons)
            if (std::find(m_won.begin(), m_won.end(), button.number) != m_won.end()) {
                // Any of the three cups' metal in the corner where the cup stands.
                const int metal = MetalPixels(button.x + 60, button.y + 50, button.x + 110, button.y + 90);
                EXPECT_GT(metal, 100) << LocationName(button.number) << "'s cup on the map after the restart";
            }
        cGameProfile profile;
        ASSERT_NO_FATAL_FAILURE(ReadProfile(profile));
        for (int number : m_won) {
            EXPECT_GE(profile.m_locationResults[LocationName(number)].m_cup, cLocationResult::kBronze)
                << LocationName(number) << " in the file after the restart";
        }
    }

    // The player's file as the locations before this one leave it, each
    // with bronze and the guests a careless player has.
    void SeedResultsBefore(int number) {
        ASSERT_NO_FATAL_FAILURE(EditProfile([number](cGameProfile& profile) {
            for (int before = 1; before < number; ++before)
                profile.m_locationResults[LocationName(before)] = {cLocationResult::kBronze, 20};
            // The forest lake's stage: the camp's win has ended the welcome
            // quest, whose question would otherwise hold the map.
            if (number == 3) {
                profile.m_questStartup["quest_intro"] = "on_resume";
                profile.m_questProgress["quest_intro"] = "done";
            }
            // Mira's notes of the meadow village have been read on the way.
            if (number >= 3)
                profile.m_questProgress["tips"] = ";income;drowning;ski_school;materials;breakdown;";
            if (number == kLocations) {
                // The boathouse's blueprint the summit village needs, and
                // points for the route to the far island that the five
                // bronzes would have earned.
                profile.m_blueprints["hotel_button_1"] = true;
                profile.m_researchPoints = 25;
            }
            // The ski slope is opened and played with research points: the
            // research points three bronzes earn (data/config/levels_desc.xml).
            if (number == 4)
                profile.m_researchPoints = 10 + 12 + 11;
            // Location 3 opens only with 5000 of map money, which nothing
            // on the way spends: a player at location 5 holds at least that,
            // and the research points of four results (45 for bronzes) less
            // what the blueprints on the way took.
            if (number == 5) {
                profile.m_wealth = std::max(profile.m_wealth, 5000);
                profile.m_researchPoints = std::max(profile.m_researchPoints, 10);
            }
        }));
    }

    // The technologies screen hides the map's location buttons and closes
    // the global panel while it shows: back on the map at the stage's end
    // (the last frame) the ski slope's button shows its cup, the panel's
    // bar is back along the top, and the ring of the saw mill's new level
    // has faded from beside the forest lake.
    void ExpectTheMapAsTheTechnologiesLeftIt() const {
        const sMapButton& slope = kMapButtons[3];
        EXPECT_GT(MetalPixels(slope.x + 60, slope.y + 50, slope.x + 110, slope.y + 90), 100)
            << "the ski slope's cup on the map";
        EXPECT_GT(CountNear(0, 712, 1024, 768, {51 / 255.0f, 42 / 255.0f, 32 / 255.0f}), 20000) << "the global panel's bar";
        EXPECT_EQ(CountNear(160, 510, 280, 620, {1.0f, 0.95f, 0.4f}), 0) << "the upgrade ring lit for good";
    }

    // The cup picture is shaded from white at its rim to four fifths of it
    // at its foot, under its metal's tint: a pixel of any of those shades.
    int MetalPixels(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (const app_test::Tint& metal : {kGold, kSilver, kBronze})
                    if (IsShadeOf(x, y, metal)) {
                        ++n;
                        break;
                    }
        return n * static_cast<int>(shot.width) / 1024 * static_cast<int>(shot.height) / 768;
    }
    bool IsShadeOf(int x, int y, const app_test::Tint& tint) const {
        const uint32_t argb = shot.ArgbAt(static_cast<uint32_t>(x * shot.width / 1024),
                                          static_cast<uint32_t>((767 - y) * shot.height / 768));
        const float got[3] = {static_cast<float>((argb >> 16) & 0xFF), static_cast<float>((argb >> 8) & 0xFF),
                              static_cast<float>(argb & 0xFF)};
        for (float shade = 0.76f; shade <= 1.0f; shade += 0.02f) {
            const float want[3] = {255 * tint.r * shade, 255 * tint.g * shade, 255 * tint.b * shade};
            if (std::abs(got[0] - want[0]) <= 8 && std::abs(got[1] - want[1]) <= 8 && std::abs(got[2] - want[2]) <= 8)
                return true;
        }
        return false;
    }
    static constexpr app_test::Tint kGold{1.0f, 0.82f, 0.15f};
    static constexpr app_test::Tint kSilver{198 / 255.0f, 204 / 255.0f, 216 / 255.0f};
    static constexpr app_test::Tint kBronze{183 / 255.0f, 114 / 255.0f, 51 / 255.0f};

    std::vector<int> m_won;
};

TEST_F(Campaign, ANewPlayerReachesTheMap) {
    if (Mode() == eMode::kWhole)
        GTEST_SKIP() << "the whole campaign starts with the new player";
    ASSERT_NO_FATAL_FAILURE(NewPlayer());
}

// A restart on a player's file that holds a result for every location, as
// the whole campaign leaves it: the map starts with the cups in place and
// the file still reads back with every result after the run saved it.
TEST_F(Campaign, ARestartFindsEveryResultOfAFinishedCampaign) {
    if (Mode() == eMode::kWhole)
        GTEST_SKIP() << "the whole campaign ends with its own restart";
    ASSERT_NO_FATAL_FAILURE(QuickPlayer());
    ASSERT_NO_FATAL_FAILURE(EditProfile([](cGameProfile& profile) {
        for (int number = 1; number <= kLocations; ++number)
            profile.m_locationResults[LocationName(number)] = {
                number % 3 == 1 ? cLocationResult::kGold : number % 3 == 2 ? cLocationResult::kSilver
                                                                           : cLocationResult::kBronze,
                10 + number};
    }));
    for (int number = 1; number <= kLocations; ++number)
        m_won.push_back(number);
    ASSERT_NO_FATAL_FAILURE(Restart());
    cGameProfile profile;
    ASSERT_NO_FATAL_FAILURE(ReadProfile(profile));
    EXPECT_EQ(profile.m_locationResults["location1"], (cLocationResult{cLocationResult::kGold, 11}));
    EXPECT_EQ(profile.m_locationResults["location5"], (cLocationResult{cLocationResult::kSilver, 15}));
    EXPECT_EQ(profile.m_locationResults["location6"], (cLocationResult{cLocationResult::kBronze, 16}));
}

// A restart from the in-game menu while the helicopter flies to the guest
// in the summit's tarn: the restarted level's guest falls into the tarn again
// at the same time of play, and the helicopter fetches and pays for it.
TEST_F(Campaign, ARestartWhileTheHelicopterFliesLeavesTheNextRescueAsBefore) {
    if (Mode() == eMode::kBudget)
        GTEST_SKIP() << "a location and a half of play: it runs with PELLORIN_CAMPAIGN=whole or stages";
    ASSERT_NO_FATAL_FAILURE(QuickPlayer());
    ASSERT_NO_FATAL_FAILURE(SeedResultsBefore(5));
    ASSERT_NO_FATAL_FAILURE(Run({"to_map", "location5_rescue_restart"}, false, "rescue_restart"));
    EXPECT_EQ(Lines(cGameLevel::kRescueLine), 2u) << log;
    ExpectInOrder({cGameLevel::kRescueLine, cGameLevel::kRescueLine, cGameLevel::kTouristRescuedLine});
    EXPECT_EQ(Lines(cGameLevel::kTouristRescuedLine), 1u) << "only the rescue after the restart ends";
    EXPECT_EQ(app_test::NoisyLines(log), "");
}

class CampaignLocation : public Campaign, public testing::WithParamInterface<int> {};

TEST_P(CampaignLocation, IsWonAndItsCupKeptAcrossARestart) {
    const int number = GetParam();
    if (Mode() == eMode::kWhole)
        GTEST_SKIP() << "the whole campaign plays " << LocationName(number);
    if (Mode() == eMode::kBudget && number != kBudgetLocation)
        GTEST_SKIP() << LocationName(number) << " alone runs with PELLORIN_CAMPAIGN=stages; the whole campaign "
                     << "runs in the optimised build's tests (mode now: " << ModeName(Mode()) << ")";
    if (!HasScript(number))
        GTEST_SKIP() << "no input script for " << LocationName(number) << " yet (" << campaign_test::ScriptPath(LocationName(number))
                     << "): nobody has played it in for this test yet";
    ASSERT_NO_FATAL_FAILURE(QuickPlayer());
    ASSERT_NO_FATAL_FAILURE(SeedResultsBefore(number));
    ASSERT_NO_FATAL_FAILURE(PlayLocation(number));
    ASSERT_NO_FATAL_FAILURE(Restart());
}

INSTANTIATE_TEST_SUITE_P(Sample, CampaignLocation, testing::Range(1, kLocations + 1),
                         [](const testing::TestParamInfo<int>& info) { return LocationName(info.param); });

TEST_F(Campaign, WholeFromANewPlayerToARestartThatFindsEveryResult) {
    if (Mode() != eMode::kWhole)
        GTEST_SKIP() << "the whole campaign runs in the optimised build's tests or with PELLORIN_CAMPAIGN=whole "
                     << "(mode now: " << ModeName(Mode()) << ")";
    ASSERT_NO_FATAL_FAILURE(NewPlayer());
    std::vector<int> missing;
    // A location opens only once the ones before it are passed: after the
    // first without a script, the later ones wait too.
    for (int number = 1; number <= kLocations; ++number) {
        if (!HasScript(number) || !missing.empty()) {
            missing.push_back(number);
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(PlayLocation(number));
    }
    ASSERT_NO_FATAL_FAILURE(Restart());
    if (!missing.empty()) {
        std::string list;
        for (int number : missing)
            list += " " + LocationName(number);
        GTEST_SKIP() << "played and restarted; not played (no input script yet, or one before them has none):"
                     << list;
    }
}

} // namespace
