/*
 * Checks the building catalogue against small fixture folders and the game's own data: kinds,
 * research, availability, factories, models, the preview scene and the bars. The catalogue is
 * filled from the resources opened before it is made, so a test opens its folder before its first
 * Manager() call. A test that needs other content destroys the singletons and opens another
 * folder. Buildings are made under the scene's root; a test deletes those it made, except the one
 * about the order of destruction, which leaves them to the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/math/Matrix.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneManager.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "tests/game/level/support/FakeGameSide.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

// The scene, the resources of one folder and the fakes; the catalogue is
// made by the first Instance() of a test. Everything goes with the test.
class Catalogue : public testing::Test {
protected:
    void SetUp() override { OpenFolder(test::SourceDir() + "/tests/fixtures", "level"); }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // ASSERT_TRUE leaves only this function, which must return void for it. A failure during SetUp
    // still makes gtest skip the test body, but a body that calls this itself runs on after one.
    static void OpenFolder(const std::string& where, const std::string& folder) {
        cSceneManager::Instance(); // makes scenes a resource type
        test::ScopedCurrentDir at(where);
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(folder));
    }
    static cBuildingManager* Manager() { return cBuildingManager::Instance(); }
    static cGameObject* Root() { return cSceneManager::Instance()->GetRoot(); }

    test::FakeGameSide m_side;
};

using SampleContent = Catalogue;

TEST_F(SampleContent, BuildingConfigOfTheGameLoadsWithoutAWarning) {
    // SetUp has already opened the fixture folder. It has to go first, or the counts and names
    // below would mix the fixture's content with the game's.
    SingletoneBase::DestroyAll();
    test::LogCapture log;
    OpenFolder(test::SourceDir(), "data");
    // The catalogue is made here, with the capture already running, so the lines of opening the
    // folder and of reading the configuration are both in the log when the loop goes through it.
    const sBuildingConfig& config = Manager()->GetConfig();
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    }
    std::vector<std::string> kinds;
    for (const auto& [name, kind] : config.kinds)
        kinds.push_back(name);
    EXPECT_EQ(kinds, (std::vector<std::string>{"ground_3_3", "hotel_button_0", "hotel_button_1", "hq",
                                               "income_button_0", "income_button_1", "raiting_button_0",
                                               "raiting_button_1", "raiting_button_2", "workshop"}));
    EXPECT_EQ(Manager()->FindKind("hotel_button_1")->pad_type, BuildingKind::kPadShore);
    EXPECT_EQ(Manager()->FindKind("raiting_button_1")->pad_type, BuildingKind::kPadWater);
    EXPECT_EQ(Manager()->FindKind("raiting_button_0")->GetInt("people", 1), 6);
    EXPECT_FLOAT_EQ(Manager()->FindKind("income_button_0")->periodicity_buy_time, 60.0f);
    EXPECT_FLOAT_EQ(*Manager()->FindCellTypeValue("sunny"), 0.25f);
    EXPECT_FLOAT_EQ(*Manager()->FindCellTypeValue("lakeview"), 0.10f);
    // The value comes as a pointer, so an unknown cell type is null and can't be mistaken for a
    // type worth 0.
    EXPECT_EQ(Manager()->FindCellTypeValue("snowy"), nullptr);
    ASSERT_NE(Manager()->FindResearch("hotel_button_1"), nullptr);
    EXPECT_EQ(Manager()->FindResearch("raiting_button_2")->buildings, (std::vector<std::string>{"hotel_button_1"}));
    EXPECT_FLOAT_EQ(Manager()->FindResearch("hotel_button_1")->time, 30.0f);
    ASSERT_NE(Manager()->FindResearch("route_1"), nullptr);
    EXPECT_EQ(Manager()->FindResearch("route_1")->money_fast, 20);
    EXPECT_TRUE(Manager()->FindResearch("route_1")->buildings.empty());
    // The blueprints and the route, the research tree's fifteen levels, and
    // three priced levels of each of the four spec buildings.
    EXPECT_EQ(config.researches.size(), 5u + 15u + 4u * 3u);
}

// A name may carry a level after '#'. Making it available records the full name and the part
// before '#', while the limit comes from the shell's research level and not from the number in the
// name: "hotel_button_2#1" with level 3 gives a limit of 3, and "hotel_button_2#3" with level 0
// gives 0.
TEST_F(Catalogue, MakeAvailableRecordsTheNameItsBaseAndTheResearchedLimit) {
    struct sCase {
        const char* name;
        int researched; // the shell's research level of "hotel_button_2"
        int limit;
    };
    const sCase cases[] = {
        {"hotel_button_2#1", 1, 1}, {"hotel_button_2#1", 3, 3}, {"hotel_button_2#2", 2, 2},
        {"hotel_button_2", 0, 0},   {"hotel_button_2#3", 0, 0},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " researched " + std::to_string(c.researched));
        m_side.shell.researchLevels["hotel_button_2"] = c.researched;
        // The rows share one catalogue, so without this the base name would still be available
        // from the row before and its check would prove nothing.
        Manager()->ClearAvailability();
        Manager()->MakeAvailable(c.name);
        EXPECT_TRUE(Manager()->IsAvailable(c.name));
        EXPECT_TRUE(Manager()->IsAvailable("hotel_button_2"));
        EXPECT_FALSE(Manager()->IsAvailable("hotel_button_2#9"));
        EXPECT_EQ(Manager()->GetUpgradeLimit("hotel_button_2"), c.limit);
        EXPECT_EQ(Manager()->GetUpgradeLimit(c.name), std::string(c.name).find('#') != std::string::npos ? 0 : c.limit)
            << "the limit is kept under the base only";
    }
    // Reading the configuration again clears the availability, not the limits.
    Manager()->LoadConfig();
    EXPECT_FALSE(Manager()->IsAvailable("hotel_button_2"));
    // The last row left the limit at 0, so this line can't tell a kept limit from a cleared one.
    // The round below repeats the check with a limit of 2.
    EXPECT_EQ(Manager()->GetUpgradeLimit("hotel_button_2"), 0);
    m_side.shell.researchLevels["hotel_button_2"] = 2;
    Manager()->MakeAvailable("hotel_button_2#2");
    Manager()->LoadConfig();
    EXPECT_EQ(Manager()->GetUpgradeLimit("hotel_button_2"), 2);
}

TEST_F(Catalogue, AKindRecordStaysAtItsAddressWhenTheConfigIsReadAgain) {
    // Buildings hand out their kind as a pointer, so a record that moved on a second reading would
    // leave such pointers dangling.
    const BuildingKind* kind = Manager()->FindKind("hotel_button_0");
    ASSERT_NE(kind, nullptr);
    Manager()->LoadConfig();
    EXPECT_EQ(Manager()->FindKind("hotel_button_0"), kind);
    // Read through the old pointer on purpose: the record must still be alive and filled again,
    // not just sit at the same address.
    EXPECT_EQ(kind->width, 2);
}

// Buildings made by the factories record which factory made them.
struct sMadeBy {
    // The factories are plain functions with no state of their own, so they share this list. It
    // outlives a test, and whoever compares it must clear it first.
    static inline std::vector<std::string> calls;
};
cBuilding* FirstFactory(const std::string& kind, cGameObject* owner) {
    sMadeBy::calls.push_back("first " + kind);
    return new cBuilding(kind, owner);
}
cBuilding* NewestFactory(const std::string& kind, cGameObject* owner) {
    sMadeBy::calls.push_back("newest " + kind);
    return new cBuilding(kind, owner);
}
// Returning null makes the catalogue fall back to a plain building: the "workshop" row below
// expects this call to be recorded and a building all the same.
cBuilding* RefusingFactory(const std::string& kind, cGameObject*) {
    sMadeBy::calls.push_back("refused " + kind);
    return nullptr;
}

TEST(FactoryTableOfBuildings, ANameRegisteredAgainMeansItsNewestFactory) {
    FactoryTable<BuildingFactory> table;
    EXPECT_EQ(table.Find("hotel_button_0"), nullptr);
    table.Register("hotel_button_0", &FirstFactory);
    table.Register("income_button_0", &FirstFactory);
    table.Register("hotel_button_0", &NewestFactory);
    EXPECT_EQ(table.Find("hotel_button_0"), &NewestFactory);
    EXPECT_EQ(table.Find("income_button_0"), &FirstFactory);
    // Registering a name again adds an entry and doesn't replace the old one: two names but three
    // entries, with the lookup answering the latest.
    EXPECT_EQ(table.GetFactoryCount(), 3u);
    EXPECT_EQ(table.Find("hotel_button_1"), nullptr);
}

TEST_F(Catalogue, CreateBuildingGoesThroughTheFactoryOrMakesAPlainBuilding) {
    Manager()->RegisterFactory("hotel_button_0", &FirstFactory);
    Manager()->RegisterFactory("hotel_button_0", &NewestFactory);
    Manager()->RegisterFactory("groundfloor", &NewestFactory);
    Manager()->RegisterFactory("workshop", &RefusingFactory);
    struct sCase {
        const char* kind;
        const char* objectName;
        const char* call; // the factory call expected, "" for none
        const char* modelChild; // a child the model gives, "" for none
    };
    // The rows part the ways a building gets made. "ground_4_4" becomes an object named "ground",
    // yet its model is still the one of its own map, hence the child "plot_4_4". "groundfloor"
    // only begins with the same letters and must keep its name and its factory. "hq" has no
    // factory at all.
    const sCase cases[] = {
        {"hotel_button_0", "hotel_button_0", "newest hotel_button_0", "lux"},
        {"ground_4_4", "ground", "", "plot_4_4"},
        {"groundfloor", "groundfloor", "newest groundfloor", ""},
        {"workshop", "workshop", "refused workshop", ""},
        {"hq", "hq", "", ""},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.kind);
        sMadeBy::calls.clear();
        cBuilding* building = Manager()->CreateBuilding(c.kind, Root());
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->GetName(), c.objectName);
        EXPECT_EQ(building->GetParent(), Root());
        // A row without an expected call needs an empty list, so a plain building made through
        // some other kind's factory would fail here.
        EXPECT_EQ(sMadeBy::calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        if (*c.modelChild) {
            EXPECT_NE(building->FindChild(c.modelChild), nullptr);
        }
        delete building;
    }
    // A ground plot is "ground" for every catalogue map: its record is "ground", not its kind's.
    cBuilding* ground = Manager()->CreateBuilding("ground_4_4", Root());
    EXPECT_EQ(ground->GetKind(), Manager()->FindKind("ground"));
    delete ground;
}

TEST_F(Catalogue, AModelWithAnEffectAnchorGetsBothEffectScenesUnderIt) {
    cBuilding* building = Manager()->CreateBuilding("hotel_button_0", Root());
    cGameObject* sfx = building->FindByPath("pb/sfx");
    ASSERT_NE(sfx, nullptr);
    EXPECT_NE(sfx->FindChild("income"), nullptr);
    EXPECT_NE(sfx->FindChild("buy_flash"), nullptr);
    EXPECT_EQ(building->GetCellsWide(), 2);
    EXPECT_EQ(building->GetCellsHigh(), 2);
    delete building;
}

TEST_F(Catalogue, AKindWithoutAModelIsLoggedOnceAndStandsOnItsKindsFootprint) {
    test::LogCapture log;
    cBuilding* first = Manager()->CreateBuilding("hq", Root());
    // The second building of the same kind must add no line, so the count below is 1 for two
    // buildings.
    cBuilding* second = Manager()->CreateBuilding("hq", Root());
    EXPECT_EQ(log.Count("\"hq\" has no model"), 1);
    for (cBuilding* building : {first, second}) {
        // Nothing built from a model: only the building's own hint managers.
        for (cGameObject* child : building->GetChildren())
            EXPECT_TRUE(child->GetName() == "hints" || child->GetName() == "support_hints") << child->GetName();
        EXPECT_EQ(building->GetCellsWide(), 3);
        EXPECT_EQ(building->GetCellsHigh(), 3);
        delete building;
    }
    // Neither a model nor a kind to size it: one cell, never an empty footprint.
    cBuilding* unknown = Manager()->CreateBuilding("no_such_kind", Root());
    EXPECT_EQ(unknown->GetKind(), nullptr);
    EXPECT_EQ(unknown->GetCellsWide(), 1);
    EXPECT_EQ(unknown->GetCellsHigh(), 1);
    delete unknown;
}

TEST_F(Catalogue, PreviewHoldsOneHiddenChildPerModelWithItsExtrasHidden) {
    // The first call makes the preview scene, and a later call returns the same one. It stands far
    // from the origin, with one hidden child for each model the fixture holds.
    cGameObject* preview = Manager()->GetPreviewScene(Root());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetName(), "buildings");
    EXPECT_EQ(Manager()->GetPreviewScene(Root()), preview);
    const cMatrix& local = preview->GetTransform().GetLocalMatrix();
    EXPECT_FLOAT_EQ(local.m41, -1000.0f);
    EXPECT_FLOAT_EQ(local.m42, -1000.0f);
    EXPECT_FLOAT_EQ(local.m43, 1000.0f);

    std::vector<std::string> children;
    for (cGameObject* child : preview->GetChildren()) {
        children.push_back(child->GetName());
        EXPECT_FALSE(child->IsVisible()) << child->GetName();
    }
    EXPECT_EQ(children, (std::vector<std::string>{"ground_4_4", "hotel_button_0"})) << "models in name order";
    cGameObject* hotel = preview->FindChild("hotel_button_0");
    for (const char* hidden : {"parent", "lux", "builds", "info", "light", "range_1"})
        EXPECT_FALSE(hotel->FindChild(hidden)->IsVisible()) << hidden;
    // The hotel itself is hidden, yet these parts report visible: IsVisible gives an object's own
    // flag, whatever its parent's is. Showing the hotel is then enough to show the parts left on.
    for (const char* shown : {"pb", "sunny"})
        EXPECT_TRUE(hotel->FindChild(shown)->IsVisible()) << shown;

    // A model a level registers later joins the preview once.
    Manager()->AddKindModel("workshop");
    Manager()->AddKindModel("workshop");
    // Two models from the folder and the workshop once make three; the repeated call must not add
    // a second child.
    EXPECT_EQ(preview->GetChildren().size(), 3u);
    EXPECT_FALSE(preview->FindChild("workshop")->FindChild("lux")->IsVisible());
    EXPECT_NE(Manager()->FindModel("workshop"), nullptr);
}

TEST_F(Catalogue, APreviewTheSceneDeletedIsMadeAgain) {
    cGameObject* preview = Manager()->GetPreviewScene(Root());
    // The handle is noted before the delete because a new object may be given the address of the
    // old one. Comparing pointers could then fail for a preview that was rightly made anew.
    const int32_t handle = ObjectHandles::Peek(preview);
    delete preview;
    Manager()->AddKindModel("workshop"); // must not reach the deleted preview
    cGameObject* again = Manager()->GetPreviewScene(Root());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(ObjectHandles::Peek(again), handle);
    // The workshop's model was added while no preview existed, and the new preview must still
    // include it: two models from the folder plus this one.
    EXPECT_EQ(again->GetChildren().size(), 3u);
}

TEST_F(Catalogue, BarScenesAndModelsThatAreThereAreHeldTheOthersAreNull) {
    EXPECT_NE(Manager()->GetBar(cBuildingManager::kBuildingBar), nullptr);
    EXPECT_EQ(Manager()->GetBar(cBuildingManager::kSellBar), nullptr);
    EXPECT_NE(Manager()->FindModel("hotel_button_0"), nullptr);
    EXPECT_EQ(Manager()->FindModel("hotel_button_1"), nullptr);
    EXPECT_EQ(Manager()->FindModel("never_heard_of"), nullptr);
}

TEST_F(Catalogue, BuildingsOutliveTheCatalogueWhenItDiesBeforeTheScene) {
    // The game main's order: the catalogue goes first, the scene with its
    // buildings after it.
    cSceneManager* scene = cSceneManager::Instance();
    // Neither building is deleted here: the scene must destroy them once the catalogue is gone.
    // One has a model and one has none, so both kinds of building are taken through that order.
    Manager()->CreateBuilding("hotel_button_0", Root());
    Manager()->CreateBuilding("hq", Root());
    SingletoneBase::DestroyBefore(Manager(), scene);
    const std::vector<SingletoneBase*> order = SingletoneBase::Registered();
    // Gives the place in the order of destruction. A singleton missing from the list would get the
    // list's size, so a lost catalogue would fail the comparison below.
    const auto at = [&](SingletoneBase* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    ASSERT_LT(at(Manager()), at(scene));
    SingletoneBase::DestroyAll();
    // Asked through IsCreated, since Instance() would make a new catalogue just by being called.
    EXPECT_FALSE(cBuildingManager::IsCreated());
}

TEST_F(Catalogue, AMissingOrBrokenConfigLeavesAnEmptyCatalogueWithALine) {
    const std::pair<const char*, const char*> cases[] = {{"", "building_config"}, {"level_broken", "Looking for name building"}};
    for (const auto& [folder, line] : cases) {
        SCOPED_TRACE(*folder ? folder : "no folder");
        // Drops the folder opened by SetUp or by the round before, and the catalogue with it, so
        // that Manager() below reads the configuration afresh with the log already capturing.
        SingletoneBase::DestroyAll();
        test::LogCapture log;
        // OpenFolder makes the scene manager before anything else, so the round without a folder
        // has to do it itself to keep the same order.
        if (*folder)
            OpenFolder(test::SourceDir() + "/tests/fixtures", folder);
        else
            cSceneManager::Instance();
        EXPECT_TRUE(Manager()->GetConfig().kinds.empty());
        EXPECT_GE(log.Count(line), 1);
        cBuilding* building = Manager()->CreateBuilding("hotel_button_0", Root());
        // The usual fixture knows this kind; here the catalogue is empty, so the building is still
        // made but has no kind record.
        EXPECT_EQ(building->GetKind(), nullptr);
        delete building;
    }
}

} // namespace
