// Level events: how an event gathers time and offers its targets, the five
// kinds on the sample levels (sales at their times, breakdowns that spare
// the only productive building), the periodic checks and the gate that
// holds them back while a medal can still be earned.
#include <cmath>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "tests/game/level/LevelEventsFixture.h"

namespace leveltest {
namespace {

// Takes the targets of a set and records what it acted on.
class cChoosyEvent : public cLevelEvent {
public:
    cChoosyEvent(std::set<std::string> accepted) : cLevelEvent("choosy", nullptr), m_accepted(std::move(accepted)) {}
    bool Test(const std::string& target) override { return m_accepted.count(target) != 0; }
    void Act(const std::string& target) override { acted.push_back(target); }
    std::vector<std::string> acted;

private:
    std::set<std::string> m_accepted;
};

TEST(LevelEventStep, ARepeatingEventDropsItsOvershootAndStartsAgainFromNought) {
    cChoosyEvent event({"1"});
    event.AddTarget("1");
    event.SetRepeating(true);
    event.SetTime(10.0f);
    int firstFiring = 0;
    for (int step = 1; step <= 34 && firstFiring == 0; ++step)
        if (event.Update(0.3f))
            firstFiring = step;
    EXPECT_EQ(firstFiring, 34) << "10.2 gathered";
    EXPECT_EQ(event.GetGathered(), 0.0f) << "not 0.2";
    int second = 0;
    for (int step = 1; step <= 40 && second == 0; ++step)
        if (event.Update(0.3f))
            second = step;
    EXPECT_EQ(second, 34);
    EXPECT_EQ(event.acted.size(), 2u);
}

TEST(LevelEventStep, AFiringActsOnTheFirstTargetThatPassesOrOnNone) {
    struct sCase {
        std::set<std::string> accepted;
        std::vector<std::string> acted;
    };
    const sCase cases[] = {
        {{"b", "c"}, {"b"}},
        {{"c"}, {"c"}},
        {{}, {}}, // every target fails: the event still counts as fired
    };
    for (const sCase& c : cases) {
        cChoosyEvent event(c.accepted);
        for (const char* target : {"a", "b", "c"})
            event.AddTarget(target);
        event.SetTime(30.0f);
        EXPECT_FALSE(event.Update(29.99f));
        EXPECT_TRUE(event.acted.empty());
        EXPECT_TRUE(event.Update(30.0f)) << "a one-shot event fires at its time";
        EXPECT_EQ(event.acted, c.acted);
    }
}

TEST(LevelEventStep, EventsAreDeletedThroughTheirBase) {
    // The level owns its events as the base type.
    EXPECT_TRUE(std::has_virtual_destructor_v<cLevelEvent>);
}

TEST_F(EventLevel, TheGameRegistersTheFiveKindsByName) {
    const std::pair<const char*, const char*> kinds[] = {{"breakdown", typeid(cBreakdownEvent).name()},
                                                         {"drown_tourist", typeid(cDrownTouristEvent).name()},
                                                         {"run_out_of_stock", typeid(cRunOutOfStockEvent).name()},
                                                         {"building_sale", typeid(cBuildingSaleEvent).name()},
                                                         {"sale_by_type", typeid(cSaleByTypeEvent).name()}};
    for (const auto& [type, made] : kinds) {
        std::unique_ptr<cLevelEvent> event = LevelEventTable::CreateLevelEvent(type, "event", nullptr);
        ASSERT_NE(event, nullptr) << type;
        EXPECT_EQ(typeid(*event).name(), std::string(made));
        EXPECT_EQ(event->GetType(), type);
    }
    EXPECT_EQ(LevelEventTable::CreateLevelEvent("flood", "event", nullptr), nullptr);
}

TEST_F(EventLevel, Location1OffersTheLotAtItsFixedCostAtThirtySeconds) {
    cGameLevel* level = Build("location1");
    StartPlay(level);
    cBuilding* bench = At(level, 110);
    cBuilding* lodge = At(level, 80);
    ASSERT_NE(bench, nullptr);
    ASSERT_NE(lodge, nullptr);
    PlayUntil(level, 29.9f);
    EXPECT_EQ(bench->GetSalePrice(), 0) << "nothing offered before its time";
    PlayUntil(level, 30.05f);
    EXPECT_EQ(bench->GetSalePrice(), 2500) << "the cost the file fixes, exactly";
    EXPECT_NEAR(bench->GetSaleTimeLeft(), 20.0f, 0.1f) << "for the event's duration";
    EXPECT_EQ(lodge->GetSalePrice(), 0) << "the second target is owned: the first one taken ends the firing";
    EXPECT_TRUE(level->GetPendingEvents().size() == 1u) << "only the sale by type is still to come";
    PlayUntil(level, 45.05f);
    EXPECT_TRUE(level->GetPendingEvents().empty()) << "fired, though no ski school stands to be offered";
}

TEST_F(EventLevel, SaleByTypeOffersOneOfItsKindForTwentySecondsWhateverItsDuration) {
    cGameLevel* level = Build("location1");
    Load(level, R"(<l><buildings>
        <building index="0" type="hotel_button_0" player_own="False" cost="1800"/>
        <building index="4" type="hotel_button_0" player_own="True"/>
        <building index="8" type="raiting_button_0" player_own="False"/>
    </buildings></l>)");
    cSaleByTypeEvent event(level);
    event.SetDuration(90.0f);
    event.AddTarget("income_button_0");
    event.AddTarget("hotel_button_0");
    EXPECT_TRUE(event.Update(0.0f));
    EXPECT_EQ(At(level, 0)->GetSalePrice(), 1800);
    EXPECT_EQ(At(level, 0)->GetSaleTimeLeft(), cSaleByTypeEvent::kOfferSeconds);
    EXPECT_EQ(At(level, 4)->GetSalePrice(), 0) << "owned";
    EXPECT_EQ(At(level, 8)->GetSalePrice(), 0) << "another kind";
}

TEST_F(EventLevel, BuildingSaleLooksAtTheNumberedCellAndAnEmptyTargetActsOnNothing) {
    cGameLevel* level = Build("location1");
    Load(level, R"(<l><buildings><building index="0" type="raiting_button_0" player_own="False" cost="700"/></buildings></l>)");
    cBuildingSaleEvent event(level);
    event.SetDuration(12.0f);
    EXPECT_TRUE(event.Test("")) << "an empty target names cell 0";
    EXPECT_TRUE(event.Test("zero")) << "so does a target that is no number";
    EXPECT_FALSE(event.Test("5")) << "a cell without a building";
    event.Act("");
    EXPECT_EQ(At(level, 0)->GetSalePrice(), 0) << "the act does nothing for an empty target";
    event.Act("0");
    EXPECT_EQ(At(level, 0)->GetSalePrice(), 700);
    EXPECT_EQ(At(level, 0)->GetSaleTimeLeft(), 12.0f);
}

TEST_F(EventLevel, ABreakdownNeverTakesThePlayersOnlyProductiveBuilding) {
    MakeBreakable({"hotel_button_0", "income_button_0"});
    struct sStand {
        const char* kind;
        bool owned = true, tourist = true, timerElapsed = true, busy = false;
        int income = 0;
    };
    struct sCase {
        const char* name;
        std::vector<sStand> stands;
        std::vector<bool> mayBreak; // which of them the firing may choose
        bool oneBreaks;
    };
    const sCase cases[] = {
        {"the only hotel", {{"hotel_button_0"}}, {true}, false},
        {"two hotels", {{"hotel_button_0"}, {"hotel_button_0"}}, {true, true}, true},
        // The school's kind is offered first, so the school is the one to go.
        {"a hotel and an earning school", {{"hotel_button_0"}, {"income_button_0", true, false, true, false, 80}},
         {false, true}, true},
        {"a hotel and a school that earns nothing", {{"hotel_button_0"}, {"income_button_0", true, false}},
         {true, false}, false},
        {"a busy hotel counts but is never chosen", {{"hotel_button_0", true, true, true, true}, {"hotel_button_0"}},
         {false, true}, true},
        {"break timers still running", {{"hotel_button_0", true, true, false}, {"hotel_button_0", true, true, false}},
         {false, false}, false},
        {"a hotel of another owner", {{"hotel_button_0", false}, {"hotel_button_0"}}, {false, true}, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        cGameLevel* level = Build("location1");
        std::string xml = "<l><buildings>";
        for (size_t i = 0; i < c.stands.size(); ++i)
            xml += "<building index=\"" + std::to_string(i * 4) + "\" type=\"" + c.stands[i].kind + "\" player_own=\"" +
                   (c.stands[i].owned ? "True" : "False") + "\"/>";
        Load(level, xml + "</buildings></l>");
        std::vector<cBreakableTestBuilding*> stands;
        for (size_t i = 0; i < c.stands.size(); ++i) {
            auto* b = dynamic_cast<cBreakableTestBuilding*>(At(level, static_cast<int32_t>(i * 4)));
            ASSERT_NE(b, nullptr);
            b->tourist = c.stands[i].tourist;
            b->timerElapsed = c.stands[i].timerElapsed;
            b->income = c.stands[i].income;
            if (c.stands[i].busy)
                b->StartProgressBar(nullptr, 100.0f);
            stands.push_back(b);
        }
        cBreakdownEvent event(level);
        event.AddTarget("income_button_0");
        event.AddTarget("hotel_button_0");
        event.SetRepeating(true);
        event.SetTime(1.0f);
        for (int firing = 0; firing < 20; ++firing)
            EXPECT_TRUE(event.Update(1.0f));
        int broken = 0;
        for (size_t i = 0; i < stands.size(); ++i) {
            broken += stands[i]->broken;
            if (!c.mayBreak[i]) {
                EXPECT_FALSE(stands[i]->broken) << i;
            }
        }
        // Once one is broken the other is the only productive one left.
        EXPECT_EQ(broken, c.oneBreaks ? 1 : 0);
        level->MarkForDeletion();
        Steps(1);
    }
}

TEST_F(EventLevel, StockCheckFindsOwnedSoundHotelsAndChangesNothing) {
    MakeBreakable({"hotel_button_0"});
    cGameLevel* level = Build("location1");
    Load(level, R"(<l><buildings><building index="0" type="hotel_button_0" player_own="True"/></buildings></l>)");
    auto* hotel = dynamic_cast<cBreakableTestBuilding*>(At(level, 0));
    ASSERT_NE(hotel, nullptr);
    cRunOutOfStockEvent event(level);
    EXPECT_TRUE(event.Test("hotel_button_0"));
    EXPECT_FALSE(event.Test("hotel_button_1"));
    hotel->broken = true;
    EXPECT_FALSE(event.Test("hotel_button_0")) << "a broken hotel";
    hotel->broken = false;
    hotel->tourist = false;
    EXPECT_FALSE(event.Test("hotel_button_0")) << "not a hotel";
}

TEST_F(EventLevel, EveryStartMakesThePeriodicChecksInTheirOrder) {
    cGameLevel* level = Build("location1");
    level->Show();
    const auto& events = level->GetPeriodicEvents();
    ASSERT_EQ(events.size(), 4u);
    std::vector<std::string> kinds;
    for (const auto& [name, kind] : cBuildingManager::Instance()->GetConfig().kinds)
        kinds.push_back(name);
    const struct {
        const char* type;
        float interval;
        std::vector<std::string> targets;
    } expected[] = {
        // The settings' own intervals count from the next start: these are the defaults.
        {"drown_tourist", 10.0f, {"1"}},
        {"run_out_of_stock", 10.0f, kinds},
        {"breakdown", 20.0f, kinds},
        {"sale_by_type", 60.0f, {"income_button_0"}},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]->GetType(), expected[i].type);
        EXPECT_TRUE(events[i]->IsRepeating());
        EXPECT_EQ(events[i]->GetTime(), expected[i].interval);
        EXPECT_EQ(events[i]->GetTargets(), expected[i].targets);
    }
    EXPECT_EQ(events[3]->GetDuration(), 20.0f);
    // Shown again (as the shell does when it arrives under the camera), it starts again.
    level->Show();
    ASSERT_EQ(level->GetPeriodicEvents().size(), 4u) << "made anew, not added to, by the second start";
    EXPECT_EQ(level->GetPeriodicEvents()[0]->GetTime(), 12.0f) << "the file's drown_check, read by the first start";
}

TEST_F(EventLevel, RandomEventsWaitUntilNoMedalIsLeftOrTheScriptsTime) {
    cGameLevel* level = Build("location1");
    level->Show();
    side.panel.SetMedalTimes(300.0f, 400.0f, 500.0f);
    struct sCase {
        const char* script; // run before the check; "" for none
        float played;       // the player's level time
        float elapsed;      // the level's own time
        bool open;
    };
    const sCase cases[] = {
        {"", 500.9f, 500.9f, false}, // 500 whole seconds are not beyond 500
        {"", 501.0f, 501.0f, true},
        {"start_random_at(60)", 10.0f, 60.0f, false},
        {"start_random_at(60)", 10.0f, 60.1f, true},
        {"start_random_at(0)", 10.0f, 1000.0f, false},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + std::to_string(c.elapsed));
        RunScript(std::string("start_random_at(-1) ") + c.script);
        profile.m_levelTime = c.played;
        level->SetElapsed(c.elapsed);
        EXPECT_EQ(level->IsRandomGateOpen(), c.open);
    }
    // Closed, the periodic checks gather nothing; open, they gather the step.
    RunScript("start_random_at(-1)");
    profile.m_levelTime = 10.0f;
    level->UpdateLevelEvents(0.5f);
    EXPECT_EQ(level->GetPeriodicEvents()[2]->GetGathered(), 0.0f);
    profile.m_levelTime = 600.0f;
    level->UpdateLevelEvents(0.5f);
    EXPECT_EQ(level->GetPeriodicEvents()[2]->GetGathered(), 0.5f);
}

TEST_F(EventLevel, Location2FiresItsEventsInTimeOrderAndStartsItsChecksAtTwenty) {
    cGameLevel* level = Build("location2");
    ASSERT_EQ(level->GetGrid().GetWidth(), 24);
    ASSERT_EQ(level->GetGrid().GetHeight(), 14);
    // Every cell, the bay's water row too, lies above the game panel's strip
    // (150 high along the bottom of the screen), where a player can click it.
    EXPECT_GE(level->GetGrid().GetWorldBox().min.y, 150.0f);
    level->Show();
    const auto& timed = level->GetTimedEvents();
    ASSERT_EQ(timed.size(), 3u);
    EXPECT_EQ(timed[0]->GetType(), "drown_tourist");
    EXPECT_EQ(timed[1]->GetType(), "sale_by_type") << "of two at 20 s, the one first in the file";
    EXPECT_EQ(timed[2]->GetType(), "building_sale");
    EXPECT_EQ(level->GetStartRandomAt(), 20.0f);

    // The harbour's notice waits for the player's Start: put up before it,
    // it lay over the Start button and took the click meant for it.
    AppearAndCloseGoals(level);
    for (int i = 0; i < 1200 && !level->IsGameStarted(); ++i)
        Steps(1);
    ASSERT_TRUE(level->IsGameStarted());
    Steps(120);
    EXPECT_EQ(level->GetOpenDialogCount(), 0) << "no notice before Start";
    side.panel.frozen = false;
    PlayUntil(level, 1.05f);
    ASSERT_EQ(level->GetOpenDialogCount(), 1) << "the notice in the first second of play";
    // While it is up the level stands still.
    const float frozenAt = level->GetElapsed();
    Steps(30);
    EXPECT_EQ(level->GetElapsed(), frozenAt);
    cGameObject* close = level->FindByPath("location2_notice/back/close");
    ASSERT_NE(close, nullptr);
    close->FireEvent("on_click");
    EXPECT_EQ(level->GetLocalVar("notice_read"), "1");
    EXPECT_FALSE(level->IsDialogOpen());
    // Read, it hands back to play at once: no second Start.
    EXPECT_FALSE(side.panel.frozen);
    Steps(10);
    EXPECT_GT(level->GetElapsed(), frozenAt);

    PlayUntil(level, 10.05f);
    EXPECT_EQ(level->GetLocalVar("drowned"), "1") << "the bather at 10 s";
    PlayUntil(level, 19.9f);
    EXPECT_EQ(level->GetLocalVar("offers"), "");
    for (const auto& check : level->GetPeriodicEvents())
        EXPECT_EQ(check->GetGathered(), 0.0f) << check->GetType();
    PlayUntil(level, 20.05f);
    // By type a lodge or the plot (a plot has no kind of its own); the plot
    // by its cell unless the first offer took it.
    cBuilding* plot = At(level, 10 * 24 + 3);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->GetName(), "ground");
    EXPECT_GT(plot->GetSalePrice(), 0);
    EXPECT_NE(level->GetLocalVar("offers"), "");
    PlayUntil(level, 21.0f);
    EXPECT_GT(level->GetPeriodicEvents()[2]->GetGathered(), 0.0f) << "the breakdown check runs after 20 s";
}

// A level script may load its settings again from any of its callbacks,
// and a quest at any time: the events that led there must outlive it.
class Reloads : public EventLevel {
protected:
    void WriteContent() override {
        test::WriteFile(m_dir / "game/reload_settings.xml", R"(<l>
            <available_building_types><building name="hotel_button_0"/></available_building_types>
            <events><event time="900" type="building_sale" target="110"/><event time="950" type="sale_by_type" target="x"/></events>
        </l>)");
    }
};

TEST_F(Reloads, TheSettingsLoadAgainFromInsideEveryKindOfCallback) {
    const char* kReload = "if get_loc_var('reloaded') == '' then set_loc_var('reloaded', '1') load_xml('reload_settings') end";
    struct sCase {
        const char* from;
        const char* callback; // the level's script function that reloads; empty: a quest reloads
        std::function<void(cGameLevel*)> then; // once play has started
    };
    const sCase cases[] = {
        // The lot by the path goes on sale at 30 s.
        {"a timed event", "OnForSale", nullptr},
        // The drown check falls due after 10 s of open gate.
        {"a periodic check", "OnTouristDrow", [this](cGameLevel*) { RunScript("start_random_at(0.5)"); }},
        {"a building", "OnBuildComplete",
         [this](cGameLevel* level) { ASSERT_NE(level->GetGrid().PlaceBuilding(Index(10, 9), "raiting_button_0", false), nullptr); }},
        {"the level's clock", "OnTimer", nullptr},
        {"a quest", "", [this, kReload](cGameLevel*) { RunScript(kReload); }},
    };
    side.hud.MakePool(camera);
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.from);
        cGameLevel* level = Build("location1");
        if (*c.callback)
            RunInLevel(level, std::string("function ") + c.callback + "(...) " + kReload + " end");
        StartPlay(level);
        if (c.then)
            c.then(level);
        for (int i = 0; i < 60 * 60 && level->GetLocalVar("reloaded").empty(); ++i)
            Steps(1);
        ASSERT_EQ(level->GetLocalVar("reloaded"), "1");
        const auto& timed = level->GetTimedEvents();
        ASSERT_EQ(timed.size(), 2u) << "the new file's events";
        EXPECT_EQ(timed[0]->GetTime(), 900.0f);
        EXPECT_TRUE(level->GetPendingEvents().empty()) << "none of them fires before the next restart";
        EXPECT_TRUE(cBuildingManager::Instance()->IsAvailable("hotel_button_0"));
        EXPECT_FALSE(cBuildingManager::Instance()->IsAvailable("raiting_button_0"));
        const float elapsed = level->GetElapsed();
        Steps(120);
        EXPECT_GT(level->GetElapsed(), elapsed) << "the level plays on";
        level->MarkForDeletion();
        Steps(1);
    }
}

} // namespace
} // namespace leveltest
