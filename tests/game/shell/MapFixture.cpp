/*
 * Gives each map test a small world of its own: it writes models, scenes and settings into a
 * temporary folder, then starts the engine on a hidden window and makes one player current. The
 * constants and helpers at the top are the source of that content, and WriteContent turns them
 * into files. SetUp has a fixed order, since the files must exist before the folder is added as a
 * resource and the configuration is loaded, and the profile pointer is only read once a profile is
 * selected. MakeMap is a separate step for tests that want the map and panel without the whole
 * application. TearDown undoes the shared state that would otherwise reach the next test.
 */
#include "tests/game/shell/MapFixture.h"

#include "engine/script/ScriptServer.h"
#include "engine/sound/SoundManager.h"
#include "game/level/GameSide.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/texfix/TextureFixtures.h"

namespace {

// The hit box has the quad's 80 by 60 outline and spans z -1 to 1, so a pick ray running along z
// through the button's face crosses it.
const char* const kMapModels = R"(
mesh loc xyz,tex1
part atlas
quad 0 0 80 60 0 uv 0 0 0.25 0.5
collision hit box 0 0 -1 80 60 1
)";

// Nine numbers of an identity rotation, then the translation: Matrix(700, 500) leaves the axes
// alone and moves the model to x 700, y 500, z 0.
std::string Matrix(float x, float y) {
    return "1 0 0 0 1 0 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " 0";
}

std::string LocationRow(float y) {
    std::string row;
    for (int n = 1; n <= 6; ++n)
        row += "<level_button name=\"location" + std::to_string(n) + "\" model=\"m.loc\" local=\"" +
               Matrix(100.0f * n, y) + "\"/>\n";
    return row;
}

// Location 1 is open from the start; 2 needs a cup on 1; 3 map money; 4
// tourists; 5 the blueprint hotel_button_1; 6 lies behind route_1 and
// needs a cup on 5.
struct sLocationFile {
    const char* name;
    const char* text;
};
// location_big has no button in either row, so its odd figures don't affect the map's six
// locations.
const sLocationFile kLocationFiles[] = {
    {"location1", R"(<location1><settings none_money="100" bronze_money="200" silver_money="300" gold_money="400"/>
      <availability/></location1>)"},
    {"location2", R"(<location2><settings none_money="50"/><availability level="1"/></location2>)"},
    {"location3", R"(<location3><availability money="5000"/></location3>)"},
    {"location4", R"(<location4><availability tourist="50"/></location4>)"},
    {"location5", R"(<location5><availability/>
      <available_building_types><building name="hotel_button_1"/></available_building_types></location5>)"},
    {"location6", R"(<location6><availability island="1" level="5"/></location6>)"},
    // Figures beyond what the map takes.
    {"location_big", R"(<location_big><settings none_money="2147483647" gold_money="-20"/>
      <availability money="-5" tourist="99999999999" income="10000001"/></location_big>)"},
};

} // namespace

void MapFixture::SetUp() {
    SingletoneBase::DestroyAll();
    m_log = std::make_unique<test::LogCapture>();
    m_window = GfxCreateHiddenWindow(kWidth, kHeight);
    ASSERT_NE(m_window, nullptr);
    const GfxRect screen{0, 0, kWidth, kHeight};
    ASSERT_TRUE(test::CreateWindowedDevice(m_window, kWidth, kHeight, 1920, 1080, &screen));
    manager = cSceneManager::Instance();
    auto* camera = dynamic_cast<cGameCamera*>(manager->GetCamera());
    ASSERT_NE(camera, nullptr);
    // The design screen is four times the window in both directions (1024 x 768 over 256 x 192),
    // so the proportions match. The offset below puts the z = 0 plane 1800 units away, inside the
    // 1..2000 depth range.
    camera->GetGraphicsCamera().SetOrtho(0, 0, 1024, 768, 1, 2000);
    camera->SetOffset(MatrixTranslation(0, 0, -1800));
    camera->UpdateCameraMatrix();
    camera->SetPublishPickRay(false); // the tests point the pick ray themselves
    RegisterObjectType(cLevelButton::kTypeName, &cLevelButton::Create);
    WriteContent();
    // The scripts and sounds of the folder are found by their types.
    cScriptServer::Instance();
    RegisterSoundResourceType();
    // The relative path resolves inside m_dir, because m_cwd makes that the current directory
    // before SetUp runs.
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
    cBuildingManager::Instance()->LoadConfig();
    cConfig::Instance()->SetString(cConfig::kEngineDirectory, m_home.Path());
    // An applier that does nothing keeps a profile's display settings from touching the test's
    // window.
    cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
    cProfileManager* profiles = cProfileManager::Instance();
    ASSERT_TRUE(profiles->Init(&CreateGameProfile, nullptr, 10, 0));
    ASSERT_TRUE(profiles->CreateProfile(u"Ann"));
    ASSERT_TRUE(profiles->SelectProfile(u"Ann", false));
    profile = cGameProfile::s_current;
    ASSERT_NE(profile, nullptr);
}

// Runs even when SetUp stopped at a failed assertion, hence the check on m_window. The static
// panel flag is reset by hand, and the window goes last, after the singletons that may still use
// it.
void MapFixture::TearDown() {
    cGameSide::Clear();
    cPlayerGate::Clear();
    cGlobalPanel::s_technologiesOpen = false;
    m_log.reset();
    SingletoneBase::DestroyAll();
    if (m_window)
        GfxDestroyWindow(m_window);
}

cLevelMapForm* MapFixture::MakeMap() {
    cGameObject* camera = manager->GetCamera();
    map = new cLevelMapForm(cLevelMapForm::kFormName, nullptr);
    map->SetParent(camera, false);
    panel = new cGlobalPanel(cGlobalPanel::kFormName, nullptr);
    panel->SetParent(camera, false);
    map->SetGlobalPanel(panel);
    // The update comes after the panel is attached, so the map's first pass already has it.
    manager->UpdateObject(map);
    return map;
}

void MapFixture::WriteContent() {
    test::MakeDirs(m_dir / "data/models");
    test::MakeDirs(m_dir / "data/textures");
    test::WriteFile(m_dir / "data/textures/atlas.png", texfix::WritePng(texfix::MakeSolid(8, 8, 0xFF80C040)));
    gscenefix::cGSceneBuilder builder;
    std::string error;
    ASSERT_TRUE(gscenefix::BuildFromText(kMapModels, builder, &error)) << error;
    ASSERT_TRUE(builder.WriteFile(m_dir / "data/models/m.gscene", &error)) << error;
    // Both rows, the route and the bonus objects sit under zoom_parent_scale, while buy_route_1
    // hangs directly from the map's root, outside the zoomed branch.
    WriteFile("data/map.rscene", "<map><object name=\"zoom_parent\"><object name=\"zoom_parent_scale\">\n" +
                                     LocationRow(100.0f) + "<object name=\"route_1\"/>\n<object name=\"shadow\">\n" +
                                     LocationRow(300.0f) +
                                     "</object><object name=\"bonus\"><object name=\"buy_house\"/>"
                                     "<object name=\"try_house\"/><object name=\"fake_final\"/><object name=\"snow\"/>"
                                     "</object></object></object>\n<level_button name=\"buy_route_1\" model=\"m.loc\" "
                                     "local=\"" + Matrix(700, 500) + "\"/></map>");
    WriteFile("data/cup.rscene", R"(<cup><object name="passed"/><object name="bronze"/><object name="silver"/>
      <object name="gold"/></cup>)");
    WriteFile("data/level_sfx.rscene", R"(<level_sfx><object name="glow"/></level_sfx>)");
    WriteFile("data/global_panel.rscene", R"(<global_panel><object name="line">
      <object name="income"/><object name="money_icon"><object name="money"/></object>
      <object name="time"/><object name="research_points"/><object name="arrow"/><object name="bubble"/>
      <object name="dollar"><object name="money"/></object><object name="build"/><object name="start"/>
      <object name="bonus"><object name="panel_bonus"/></object></object>
      <object name="menu"/></global_panel>)");
    WriteFile("data/levels_desc.xml", R"(<levels_desc><locations_desc>
      <location1 common="5" bronze="10" silver="15" gold="20"/></locations_desc></levels_desc>)");
    // The names route_1 and hotel_button_1 must match those in the map scene and in location5's
    // settings.
    WriteFile("data/building_config.xml", R"(<building_config><researches>
      <research building="route_1" money_fast="30"/>
      <research building="hotel_button_1" time="30"/>
      <research building="str_1" money_time="10"/><research building="str_2" money_time="20"/>
      <research building="str_3" money_time="30"/><research building="eff_1" money_time="5"/>
      </researches></building_config>)");
    // The scenes of the first two levels (the others have none).
    for (const char* level : {"location1", "location2"})
        WriteFile(std::string("data/") + level + ".rscene",
                  std::string("<") + level + "><object name=\"ground\"/></" + level + ">");
    for (const sLocationFile& file : kLocationFiles)
        WriteFile(std::string("data/") + file.name + ".xml", file.text);
}
