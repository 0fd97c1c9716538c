// The objects of the levels map over the small map of the map fixture: the
// criteria window a location shows while pointed at, the route bubble, the
// clouds and their bubbles, and the unlock effect after a fifth location.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/GameText.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPlayer.h"
#include "framework/dialogs/HintManager.h"
#include "game/level/GameScriptAPI.h"
#include "game/shell/LevelCriteriaWindow.h"
#include "game/shell/LevelMapEffect.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/game/shell/MapFixture.h"

namespace {

// Three rows top down, each able to show any of the four kinds of
// condition (and a line "level", a kind the window does not know), on a
// frame from 20 below the last row to 100.
std::string CriteriaScene() {
    std::string s = "<crit><object name=\"root\"><geometry name=\"frame\" model=\"m.loc\" "
                    "local=\"1 0 0 0 2 0 0 0 1 0 -20 0\"/>";
    for (int n = 1; n <= 3; ++n)
        s += "<object name=\"slot_" + std::to_string(n) + "\" local=\"1 0 0 0 1 0 0 0 1 0 " +
             std::to_string(120 - 40 * n) + " 0\"><object name=\"complete_back\"/><object name=\"check\"/><object name=\"criteria\">"
             "<object name=\"money\"><object name=\"text\"/></object><object name=\"people\"><object name=\"text\"/>"
             "</object><object name=\"level\"><object name=\"text\"/>"
             "</object><object name=\"income\"><object name=\"text\"/></object><object name=\"building\">"
             "<object name=\"hotel_button_1\"/><object name=\"route_1\"/><object name=\"name\"/></object></object>"
             "</object>";
    return s + "</object></crit>";
}

// The conditions each location button shows, by number.
const char* const kChecks[] = {
    "",
    "",
    " hint=\"crit\" check1=\"level\" check2=\"people\" check3=\"income\"",
    " hint=\"crit\" check1=\"money\"",
    " hint=\"crit\" check1=\" people \"",
    " hint=\"crit\" check1=\"building , hotel_button_1\" check2=\"weather\"",
    " hint=\"crit\" check1=\"building,route_1\"",
};

const char* const kLevelUp = R"(<level_up><object name="clouds_out"><object name="clouds1"/></object>
  <object name="new_building"/><object name="effect"><object name="box"><object name="text"/></object></object>
</level_up>)";

class MapObjects : public MapFixture {
protected:
    void SetUp() override {
        test::MakeDirs(m_dir / "data/sounds");
        WriteFile("data/crit.rscene", CriteriaScene());
        WriteFile("data/route_bubble.rscene",
                  R"(<route_bubble><object name="window"><object name="money"/><object name="no_money"/></object></route_bubble>)");
        WriteFile("data/clouds_zones.rscene", R"(<clouds_zones><level_button name="north" model="m.loc" collision="m.hit"
            local="1 0 0 0 1 0 0 0 1 600 600 0"/><object name="south"/></clouds_zones>)");
        WriteFile("data/clouds_bubble.rscene", R"(<clouds_bubble><object name="bubble"><object name="text"/></object></clouds_bubble>)");
        WriteFile("data/level_up.rscene", kLevelUp);
        // The fifth location's script: a level function first, which finds no level.
        WriteFile("data/location5.lua", "function OnLevelComplete() level_money(500) apply_bonus(\"snow\") end");
        for (const char* sound : {"stage_done.wav", "balloon_out.wav"})
            test::WriteFile(m_dir / ("data/sounds/" + std::string(sound)),
                            soundfix::MakeWav(soundfix::WavLayout(),
                                              soundtest::Bytes(soundtest::Tone16(soundtest::kRate, 1, 2.0, 440, 8000.0))));
        MapFixture::SetUp();
        if (HasFatalFailure())
            return;
        cSoundManager::Instance()->SetEffectVolume(100);
        // The buttons of the first row get their hints and the map its building.
        std::ifstream in(m_dir / "data/map.rscene");
        std::stringstream text;
        text << in.rdbuf();
        std::string map = text.str();
        for (int n = 1; n <= 6; ++n) {
            const std::string button = "<level_button name=\"location" + std::to_string(n) + "\" model=\"m.loc\"";
            map.insert(map.find(button) + button.size(), std::string(" collision=\"m.hit\"") + kChecks[n]);
        }
        map.insert(map.find("<object name=\"shadow\">"), "<object name=\"building0\"/>");
        WriteFile("data/map.rscene", map);
        // The fourth location also needs a blueprint its button does not name.
        WriteFile("data/location4.xml", R"(<location4><availability tourist="50"/>
          <available_building_types><building name="hotel_button_1"/></available_building_types></location4>)");
    }

    cLevelCriteriaWindow* Criteria(int n) const {
        return dynamic_cast<cLevelCriteriaWindow*>(Location(n)->FindChild("crit"));
    }
    bool Shows(cGameObject* root, const std::string& path) const {
        cGameObject* object = root->FindByPath(path);
        return object && object->IsVisible();
    }
    std::string TextOf(cGameObject* root, const std::string& path) const {
        cGameObject* object = root->FindByPath(path);
        return object ? object->Properties().GetString("text") : "(none)";
    }
    cHintWindow* Hover(float x, float y) {
        PointAt(x, y);
        Steps(3);
        return map->GetHintManager()->GetShownWindow();
    }

    soundtest::LoopbackSound m_sound;
};

TEST_F(MapObjects, ACriteriaWindowTicksEachConditionMet) {
    MakeMap()->Show();
    Step();
    const struct {
        const char* what;
        int location;
        size_t slot;
        std::function<void(cGameProfile&)> progress;
        const char* kind; // the criterion shown; "" none
        const char* text;
        bool met;
    } cases[] = {
        // Each figure beside what the player has.
        {"money one short", 3, 1, [](cGameProfile& p) { p.m_wealth = 4999; }, "money", "4999/5000", false},
        // The same rule as the button's: enough is enough.
        {"money exactly", 3, 1, [](cGameProfile& p) { p.m_wealth = 5000; }, "money", "5000/5000", true},
        {"tourists short", 4, 1, [](cGameProfile& p) { p.m_locationResults["location1"] = {1, 49}; }, "people", "49/50",
         false},
        {"tourists enough", 4, 1, [](cGameProfile& p) { p.m_locationResults["location1"] = {1, 50}; }, "people", "50/50",
         true},
        {"income of none needed", 2, 3, [](cGameProfile&) {}, "income", "0/0", true},
        // A kind the window does not know shows its line, if the scene has
        // one, and is never met: the location before is the map's to show.
        {"a location before, passed", 2, 1, [](cGameProfile& p) { p.m_locationResults["location1"] = {1, 9}; },
         "level", nullptr, false},
        {"blueprint not bought", 5, 1, [](cGameProfile&) {}, "building", nullptr, false},
        {"blueprint bought", 5, 1, [](cGameProfile& p) { p.m_blueprints["hotel_button_1"] = true; }, "building", nullptr,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile->m_wealth = 0;
        profile->m_locationResults.clear();
        profile->m_blueprints["hotel_button_1"] = false;
        c.progress(*profile);
        map->Refresh();
        cLevelCriteriaWindow* window = Criteria(c.location);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(Hover(LocationX(c.location), kLocationY), window);
        const std::string slot = "root/slot_" + std::to_string(c.slot);
        for (const char* kind : {"money", "people", "income", "level", "building"})
            EXPECT_EQ(Shows(window, slot + "/criteria/" + kind), std::string(kind) == c.kind) << kind;
        if (c.text) {
            EXPECT_EQ(TextOf(window, slot + "/criteria/" + c.kind + "/text"), c.text);
        }
        EXPECT_TRUE(Shows(window, slot));
        EXPECT_EQ(window->IsSlotMet(c.slot), c.met);
        EXPECT_EQ(Shows(window, slot + "/complete_back"), c.met);
        PointAt(900, 30);
        Steps(2);
    }
    // A row with no condition, or with a kind there is no line for, shows
    // none of its lines and is not met. A blueprint the location needs has
    // a row only where its button names it (the fourth's does not).
    for (const auto& [location, slot] : {std::pair{3, 2}, {3, 3}, {4, 2}, {4, 3}, {5, 2}}) {
        SCOPED_TRACE(testing::Message() << "location " << location << " row " << slot);
        ASSERT_NE(Hover(LocationX(location), kLocationY), nullptr);
        const std::string row = "root/slot_" + std::to_string(slot);
        for (const char* kind : {"money", "people", "income", "level", "building"})
            EXPECT_FALSE(Shows(Criteria(location), row + "/criteria/" + kind)) << kind;
        EXPECT_FALSE(Shows(Criteria(location), row + "/complete_back"));
        EXPECT_FALSE(Criteria(location)->IsSlotMet(static_cast<size_t>(slot)));
        PointAt(900, 30);
        Steps(2);
    }
    // The frame stays as the scene placed it, however many rows show.
    for (const int location : {2, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "location " << location);
        ASSERT_NE(Hover(LocationX(location), kLocationY), nullptr);
        const cMatrix& frame = Criteria(location)->FindByPath("root/frame")->GetTransform().GetLocalMatrix();
        EXPECT_FLOAT_EQ(frame.m42, -20.0f);
        EXPECT_FLOAT_EQ(frame.m22, 2.0f);
        PointAt(900, 30);
        Steps(2);
    }
    // The building criterion shows the building it names, and only that.
    EXPECT_TRUE(Shows(Criteria(5), "root/slot_1/criteria/building/hotel_button_1"));
    EXPECT_FALSE(Shows(Criteria(5), "root/slot_1/criteria/building/route_1"));
}

TEST_F(MapObjects, ALocationAcrossAnUnboughtRouteShowsNoCriteria) {
    MakeMap()->Show();
    SetCup(5, 1);
    map->Refresh();
    Step();
    EXPECT_EQ(Hover(LocationX(6), kLocationY), nullptr);
    profile->m_blueprints["route_1"] = true;
    map->Refresh();
    PointAt(900, 30);
    Steps(2);
    cHintWindow* shown = Hover(LocationX(6), kLocationY);
    ASSERT_EQ(shown, Criteria(6));
    EXPECT_TRUE(Criteria(6)->IsSlotMet(1));
    // The window sits on its button.
    EXPECT_FLOAT_EQ(shown->GetTransform().GetWorldMatrix().m41, 600.0f);
}

// Pointing at the route's buy button shows its price; while the button is
// grey for want of points, the bubble marks the points as what is missing.
TEST_F(MapObjects, TheRouteBubbleShowsThePriceInResearchPoints) {
    MakeMap()->Show();
    Step();
    cGameObject* buy = map->FindChild("buy_route_1");
    ASSERT_NE(buy, nullptr);
    const struct {
        const char* what;
        int points;
        bool bought;
        bool shown, noMoney;
    } cases[] = {
        {"short of points", 29, false, true, true},
        {"points enough", 30, false, true, false},
        {"already bought", 100, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile->m_researchPoints = c.points;
        profile->m_blueprints["route_1"] = c.bought;
        map->Refresh();
        PointAt(900, 30);
        Steps(2);
        auto* bubble = dynamic_cast<cRouteBubble*>(map->FindChild(cRouteBubble::kFormName));
        ASSERT_NE(bubble, nullptr);
        if (c.bought) {
            // The buy button hides once the route is bought; the bubble is asked all the same.
            bubble->ShowNextTo(buy);
            EXPECT_FALSE(bubble->IsVisible());
            continue;
        }
        EXPECT_EQ(buy->IsEnabled(), !c.noMoney) << "no location across the route is open yet";
        ASSERT_EQ(Hover(740, 530), bubble);
        EXPECT_TRUE(bubble->IsVisible());
        EXPECT_EQ(TextOf(bubble, "window/money"), "30");
        EXPECT_EQ(Shows(bubble, "window/no_money"), c.noMoney);
    }
}

TEST_F(MapObjects, ACloudNamesItsZone) {
    MakeMap()->Show();
    Step();
    cHintWindow* bubble = Hover(640, 630);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->GetName(), "clouds_bubble");
    EXPECT_EQ(bubble->FindByPath("bubble/text")->Properties().GetString("text_id"), "north_name");
}

class UnlockEffect : public MapObjects {
protected:
    // The map shown after the level of that location was completed for the first time.
    cLevelMapEffect* ShowAfterCompleting(int location) {
        SetCup(location, 1);
        profile->m_firstCompletedLocation = location;
        MakeMap()->Show();
        return map->GetEffect();
    }
    // Steps until the effect reaches the stage (at most n frames).
    bool StepUntilStage(cLevelMapEffect* effect, int stage, int n = 200) {
        for (int i = 0; i < n && effect->GetStage() != stage; ++i)
            Step();
        return effect->GetStage() == stage;
    }
    bool Playing(const char* sound) const { return cSoundPlayer::Instance()->IsEffectPlaying(cSoundHandle(sound)); }
};

TEST_F(UnlockEffect, TheFifthLocationRaisesTheFirstBuildingThenTellsItsScript) {
    cGameScriptAPI::Instance()->RegisterLevelFunction(
        "level_money", MakeFunctionDelegate(+[](cScriptArgs*) { ADD_FAILURE() << "a level function ran"; }));
    cLevelMapEffect* effect = ShowAfterCompleting(5);
    ASSERT_NE(effect, nullptr);
    cGameObject* building = map->FindByPath("zoom_parent/zoom_parent_scale/building0");
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(effect->GetIndex(), 0);
    EXPECT_EQ(effect->GetStage(), 0);
    EXPECT_FALSE(building->IsVisible());
    EXPECT_TRUE(effect->FindByPath("clouds_out/clouds1")->IsVisible());
    EXPECT_EQ(effect->FindByPath("effect/box/text")->Properties().GetString("text_id"), "building0");
    EXPECT_EQ(profile->m_firstCompletedLocation, -1);
    // It waits for the panel to be up, then the building rises.
    ASSERT_TRUE(StepUntilStage(effect, 4));
    EXPECT_TRUE(building->IsVisible());
    EXPECT_TRUE(effect->FindChild("new_building")->IsVisible());
    EXPECT_TRUE(Playing("stage_done"));
    EXPECT_TRUE(effect->FindChild("effect")->IsVisible());
    // The balloon stays ten seconds.
    for (int i = 0; i < 9 * 60; ++i)
        Step();
    EXPECT_EQ(effect->GetStage(), 4);
    ASSERT_TRUE(StepUntilStage(effect, cLevelMapEffect::kIdle, 2 * 60));
    EXPECT_TRUE(Playing("balloon_out"));
    EXPECT_FALSE(effect->IsVisible());
    EXPECT_FALSE(effect->IsRunning());
    EXPECT_EQ(effect->GetIndex(), -1);
    // The script ran outside any level: its level function found none
    // (the handler above fails the test) and the script went on.
    EXPECT_EQ(profile->m_appliedBonuses, std::vector<std::string>{"snow"});
    // The next show stands the building without a reveal.
    map->Show();
    EXPECT_TRUE(building->IsVisible());
    EXPECT_EQ(effect->GetStage(), cLevelMapEffect::kIdle);
}

TEST_F(UnlockEffect, AClickEndsTheBalloonAtOnce) {
    cLevelMapEffect* effect = ShowAfterCompleting(5);
    ASSERT_TRUE(StepUntilStage(effect, 4));
    Step(true);
    EXPECT_EQ(effect->GetStage(), 5);
    Step(false);
    EXPECT_EQ(effect->GetStage(), cLevelMapEffect::kIdle);
}

TEST_F(UnlockEffect, OnlyAFirstCompletionOfAFifthLocationWithABuildingReveals) {
    const struct {
        const char* what;
        int location;
        int firstCompleted;
    } cases[] = {
        {"the sixth location", 6, 6},
        {"the fifth again", 5, -1},
        // The map has no second building.
        {"the tenth", 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetCup(c.location, 1);
        profile->m_firstCompletedLocation = c.firstCompleted;
        if (!map)
            MakeMap();
        map->Show();
        Steps(30);
        EXPECT_EQ(map->GetEffect()->GetIndex(), -1);
        EXPECT_EQ(map->GetEffect()->GetStage(), cLevelMapEffect::kIdle);
        EXPECT_FALSE(map->GetEffect()->IsVisible());
    }
}

} // namespace
