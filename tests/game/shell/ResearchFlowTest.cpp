// The running blueprint research in the game's frame, and the links the
// application makes once the lab, the levels map and the global panel have
// arrived: a route clicked on the map is paid in the lab, a closed
// location's click reaches the panel's tree.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Singleton.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneManager.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameLoader.h"
#include "game/shell/LevelMapForm.h"
#include "game/shell/ResearchFlow.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// Every test starts from a two-entry catalogue and a profile that owns neither blueprint. The
// profile belongs to the fixture; s_current only points at it, so it is cleared before the fixture
// goes.
class ResearchFlow : public testing::Test {
protected:
    void SetUp() override {
        log.Listen();
        test::MakeDirs(dir / "data");
        // The tests rest on two of these figures: the 30 of the timed research and the 20 points a
        // route costs. The route has no time, so it can only be bought outright.
        test::WriteFile(dir / "data/building_config.xml", R"(<building_config><researches>
          <research building="hotel_button_1" time="30" money_time="3" money_fast="5"/>
          <research building="route_1" money_fast="20"/>
        </researches></building_config>)");
        cSceneManager::Instance();
        // The folder has to be a resource before LoadConfig looks for the catalogue in it, and the
        // catalogue has to be written before that.
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(dir / "data"));
        cBuildingManager::Instance()->LoadConfig();
        profile.m_blueprints = {{"hotel_button_1", false}, {"route_1", false}};
        cGameProfile::s_current = &profile;
    }
    void TearDown() override {
        cGameProfile::s_current = nullptr;
        SingletoneBase::DestroyAll();
    }
    test::LogCapture log;
    test::TempDir dir;
    cGameProfile profile;
};

// A research is done when elapsed plus step reaches 30: 0 + 29.5 falls short, 20 + 10 is just
// enough, and 100 + 0 is done even in a frame of no length.
TEST_F(ResearchFlow, ATimedResearchEndsOnceItsTimeIsReached) {
    const struct {
        const char* what;
        bool running;
        float elapsed, step;
        bool done;
    } cases[] = {
        {"not started", false, 0.0f, 50.0f, false},
        {"short of its time", true, 0.0f, 29.5f, false},
        {"exactly its time", true, 20.0f, 10.0f, true},
        {"past its time (started across a restart)", true, 100.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        profile.m_researchRunning = c.running;
        profile.m_researchName = "hotel_button_1";
        profile.m_researchElapsed = c.elapsed;
        // The cases share one profile, so a blueprint granted by one case is taken back before the
        // next.
        profile.m_blueprints["hotel_button_1"] = false;
        EXPECT_EQ(AdvanceResearchTimer(profile, c.step), c.done);
        EXPECT_EQ(profile.m_blueprints["hotel_button_1"], c.done);
        EXPECT_EQ(profile.m_researchRunning, c.running && !c.done);
        // The elapsed time is neither capped nor reset on completion (100 stays 100), and it
        // stands still while no research runs, whatever the step.
        EXPECT_FLOAT_EQ(profile.m_researchElapsed, c.running ? c.elapsed + c.step : c.elapsed);
    }
}

TEST_F(ResearchFlow, AResearchTheCatalogueLacksIsCancelledInsteadOfRunningForever) {
    profile.m_researchRunning = true;
    profile.m_researchName = "hotel_button_9";
    EXPECT_FALSE(AdvanceResearchTimer(profile, 0.5f));
    EXPECT_FALSE(profile.m_researchRunning);
    // Counted rather than read with [], which would itself add the entry. Cancelling must not
    // leave a blueprint behind, not even one marked as not bought.
    EXPECT_EQ(profile.m_blueprints.count("hotel_button_9"), 0u);
    EXPECT_TRUE(log.Contains("The running research \"hotel_button_9\" is not in the catalogue"));
}

TEST_F(ResearchFlow, TheMapsRoutesArePaidInTheLabOnceTheFormsHaveArrived) {
    // The application is local to the test, so it is destroyed before TearDown destroys the
    // singletons.
    cGameApplication app;
    cGameFormSteps steps(&app);
    // Runs the loading steps to the end, until RunStep reports that none is left.
    while (steps.RunStep()) {
    }
    app.GetScreen(cLevelMapForm::kFormName);
    // One update of zero length lets the application take its turn without any game time passing.
    cSceneManager::Instance()->Update(0.0f);
    ASSERT_NE(app.GetLevelMap(), nullptr);
    // The handler is fetched and invoked directly, so the test covers the link itself without
    // needing a click on the map.
    cDelegatePtr buyRoute = app.GetLevelMap()->GetEventHandler(cLevelMapForm::kBuyRouteEvent);
    ASSERT_TRUE(buyRoute);
    EXPECT_TRUE(app.GetLevelMap()->GetEventHandler(cLevelMapForm::kDisabledLevelEvent));
    // The event carries the route as a pointer packed into an integer. This bare object, named
    // after the blueprint, is enough for the purchase and outlives the call.
    cGameObject route("route_1", nullptr);
    profile.m_researchPoints = 26;
    buyRoute->Invoke(reinterpret_cast<intptr_t>(&route));
    EXPECT_TRUE(profile.m_blueprints["route_1"]);
    // 26 points less the route's price of 20. The purchase is complete when Invoke returns, with
    // no timer involved.
    EXPECT_EQ(profile.m_researchPoints, 6);
}

} // namespace
