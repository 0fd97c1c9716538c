#include "tests/game/level/LevelFormFixture.h"

#include <filesystem>
#include <map>

#include "engine/core/XmlDocument.h"
#include "engine/core/MemoryStream.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptServer.h"
#include "engine/sound/SoundManager.h"
#include "game/level/WorkerCar.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/meshgen/MeshSet.h"
#include "tools/soundfix/SoundFixtures.h"
#include "tools/texfix/TextureFixtures.h"

namespace leveltest {

std::vector<std::string> cRecordedEvent::fired;

namespace {

void IgnoreOtherSideCall(cScriptArgs*) {}
// Nothing said yet: the guide's notes find no progress of their own.
void NoQuestProgress(cScriptArgs* args) { args->PushString(""); }

// The sample game's own files, as a fresh clone has them. What run.sh makes
// into data/ besides them (mesh scenes, pictures, sounds, fonts) would
// shadow this fixture's models and start the level's music, so a run after
// playing the game would test other content than CI does.
void CopySampleSources(const std::filesystem::path& to) {
    const std::filesystem::path from = test::SourceDir() + "/data";
    std::filesystem::create_directories(to);
    for (const char* folder : {"config", "level", "locations", "scripts", "texts", "ui"})
        if (std::filesystem::exists(from / folder))
            std::filesystem::copy(from / folder, to / folder, std::filesystem::copy_options::recursive);
    // The people's scenes (walkers, cars, the drowning tourists, the
    // helicopter) draw the people's models, which the build makes too; the
    // fixtures bring their own figures where they need them.
    for (const auto& entry : std::filesystem::directory_iterator(to / "level")) {
        if (entry.path().extension() == ".rscene" &&
            test::ReadFile(entry.path().string()).find("model=\"people.") != std::string::npos)
            std::filesystem::remove(entry.path());
    }
    std::filesystem::copy_file(from / "game_config.xml", to / "game_config.xml");
}

// The sample's meshes: the meadow with the lake along its bottom (the
// field's 12 rows of 40 units from 160 up, the last the lake's edge), one
// road piece per tile index, the three kinds standing on location1 and a
// worker's figure (10 x 20 left of and above its origin, as the sample's).
std::string Models() {
    std::string text = R"(
mesh field xyz,tex1
part grass
quad 0 160 960 640 0 uv 0 0 1 1

mesh ground xyz,tex1
part grass
quad 0 200 960 640 0 uv 0 0 1 1
part lake
quad 0 0 960 200 0 uv 0 0 1 1

mesh hq xyz,tex1
part office
quad -56 -56 56 56 0 uv 0 0 1 1

collision hq_hit box -56 -56 -1 56 56 1

mesh bar xyz,tex1
part road
quad 0 0 40 4 0 uv 0 0 1 1
keys 0 1
morph position
frame 0 0 0  0 0 0  0 4 0  0 4 0
frame 0 0 0  40 0 0  40 4 0  0 4 0
clip build 0 1 1

mesh lodge xyz,tex1
part lodge
quad -36 -36 36 36 0 uv 0 0 1 1

mesh bench xyz,tex1
part bench
quad -16 -16 16 16 0 uv 0 0 1 1

mesh worker xyz,tex1
part worker
quad -10 0 0 20 0 uv 0 0 1 1
)";
    for (int i = 0; i < 16; ++i)
        text += "\nmesh road" + std::to_string(i) + " xyz,tex1\npart road\nquad -20 -20 20 20 0 uv 0 0 1 1\n";
    for (const char* corner : {"ul", "ur", "dl", "dr"})
        text += std::string("\nmesh roadfill_") + corner + " xyz,tex1\npart road\nquad -4 -4 4 4 0 uv 0 0 1 1\n";
    // The process bars' clock (it fills a bar over the process's time) and
    // the signs' pulse, as the sample has them.
    text += R"(
motion clock
key 0 scale -0.999 0 0
key 1 scale 0 0 0

motion pulse
key 0 scale 0 0 0
key 1 scale 0.2 0.2 0
key 2 scale 0 0 0
)";
    return text;
}

// The solid models the sample's scenes name (the buildings' plates, bars,
// signs and scaffolds, the props round a field), made from their
// descriptions as the game's content step makes them.
void WriteSolidModels(const std::filesystem::path& game) {
    // Making the models weighs every face against the others, which takes
    // seconds under the sanitizers: each is made once a run, from sources
    // that do not change while it lasts, and its bytes written again after.
    static std::map<std::string, std::pair<std::string, std::string>> made;
    for (const char* name : {"buildings", "props"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path scene = game / "models" / (std::string(name) + ".gscene");
        const std::filesystem::path png = game / "textures" / (std::string(name) + ".png");
        if (const auto it = made.find(name); it != made.end()) {
            test::WriteFile(scene, it->second.first);
            test::WriteFile(png, it->second.second);
            continue;
        }
        meshgen::cMeshSet set;
        std::string error;
        const std::string text = test::ReadFile(test::SourceDir() + "/tools/scenec/sample/" + name + ".txt");
        ASSERT_TRUE(meshgen::ReadMeshText(text, set, &error)) << error;
        cImage palette;
        ASSERT_TRUE(set.MakePalette(palette));
        gscenefix::cGSceneBuilder builder;
        set.AddMeshes(builder, name);
        ASSERT_TRUE(builder.WriteFile(scene, &error)) << error;
        const std::string pngBytes = texfix::WritePng(palette, 0);
        test::WriteFile(png, pngBytes);
        made[name] = {test::ReadFile(scene), pngBytes};
    }
}

std::unique_ptr<cLevelEvent> MakeRecordedEvent(const std::string& type, const std::string&, cGameLevel* level) {
    return std::make_unique<cRecordedEvent>(type, level);
}

} // namespace

void LevelForm::SetUp() {
    m_carSpeed = cWorkerCar::GetDefaultSpeed();
    SingletoneBase::DestroyAll();
    SeedRand(1);
    cRecordedEvent::fired.clear();
    m_log = std::make_unique<test::LogCapture>();
    m_window = GfxCreateHiddenWindow(kWidth, kHeight);
    ASSERT_NE(m_window, nullptr);
    const GfxRect screen{0, 0, kWidth, kHeight};
    ASSERT_TRUE(test::CreateWindowedDevice(m_window, kWidth, kHeight, 1920, 1080, &screen));
    manager = cSceneManager::Instance();
    auto* gameCamera = dynamic_cast<cGameCamera*>(manager->GetCamera());
    ASSERT_NE(gameCamera, nullptr);
    gameCamera->GetGraphicsCamera().SetOrtho(0, 0, 960, 640, 1, 2000);
    gameCamera->SetOffset(MatrixTranslation(0, 0, -1800));
    gameCamera->UpdateCameraMatrix();
    gameCamera->SetPublishPickRay(false);
    camera = gameCamera;

    test::MakeDirs(m_dir / "game/models");
    test::MakeDirs(m_dir / "game/textures");
    ASSERT_NO_FATAL_FAILURE(WriteSolidModels(m_dir / "game"));
    const std::pair<const char*, uint32_t> tiles[] = {{"grass", kGrass}, {"lake", kLake},   {"road", kRoad},
                                                      {"office", kOffice}, {"lodge", kLodge}, {"bench", kBench},
                                                      {"worker", kWorker}};
    for (const auto& [name, colour] : tiles)
        test::WriteFile(m_dir / ("game/textures/" + std::string(name) + ".png"),
                        texfix::WritePng(texfix::MakeSolid(4, 4, colour)));
    gscenefix::cGSceneBuilder builder;
    std::string error;
    ASSERT_TRUE(gscenefix::BuildFromText(Models(), builder, &error)) << error;
    ASSERT_TRUE(builder.WriteFile(m_dir / "game/models/location1_models.gscene", &error)) << error;
    // A level of its own for the opening drop: owned buildings placed in
    // the order rating, plain, hotel, plain, and two that never drop.
    test::WriteFile(m_dir / "game/droptest.rscene",
                    R"(<droptest><geometry name="field" model="location1_models.field" width="24" height="12"/></droptest>)");
    test::WriteFile(m_dir / "game/droptest.lua", R"(
function Initialize() load_xml("droptest_settings") end
function on_game_started() set_loc_var("started", "1") end
function on_goal_closed() set_loc_var("goals_read", "1") end
)");
    test::WriteFile(m_dir / "game/droptest_settings.xml", R"(<l><buildings>
        <building index="0" type="rating" player_own="True"/>
        <building index="2" type="plain" player_own="True"/>
        <building index="4" type="hotel" player_own="True"/>
        <building index="6" type="plain" player_own="True"/>
        <building index="8" type="hidden" player_own="True"/>
        <building index="10" type="hotel" player_own="False"/>
    </buildings></l>)");
    // The sample's two ambient sounds, and the effect children of a level
    // for the first and second tourist and the helicopter.
    test::MakeDirs(m_dir / "game/sounds");
    const std::string tone = soundfix::MakeWav(soundfix::WavLayout{}, soundfix::Pcm16Bytes(std::vector<int16_t>(441, 1000)));
    test::WriteFile(m_dir / "game/sounds/lake_waves.wav", tone);
    test::WriteFile(m_dir / "game/sounds/camp_tune.wav", tone);
    test::WriteFile(m_dir / "game/helicopter.rscene", R"(<helicopter><object name="helicopter"/></helicopter>)");
    test::WriteFile(m_dir / "game/tourist_1.rscene",
                    R"(<tourist_1><object name="figure"><object name="tourist"><object name="focus"/></object></object></tourist_1>)");
    WriteContent();
    RegisterSoundResourceType();
    // The script functions of the game panel and the quests, which the
    // location scripts call: neither is built here (a test that builds the
    // quests registers theirs over these), and what they do is not the level's.
    for (const char* otherFunction : {"setupColor", "material_config", "worker_config", "quest_check", "dlg_close",
                                      "hide_form", "show_form", "quest_progress", "quest_display_dlg"})
        cScriptServer::Instance()->RegisterFunction(otherFunction, MakeFunctionDelegate(&IgnoreOtherSideCall));
    cScriptServer::Instance()->RegisterFunction("quest_get_progress", MakeFunctionDelegate(&NoQuestProgress));
    cScriptServer::Instance(); // knows the "lua" files before the folders are read
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("game"));
    CopySampleSources(m_dir / "sample");
    // The three kinds of location1 as one-colour quads of their own, in
    // place of the sample's models, so their cells show a colour each.
    test::WriteFile(m_dir / "sample/level/hq.rscene", R"(<hq><geometry name="body" model="location1_models.hq"/></hq>)");
    test::WriteFile(m_dir / "sample/level/hotel_button_0.rscene",
                    R"(<hotel_button_0><geometry name="body" model="location1_models.lodge"/></hotel_button_0>)");
    test::WriteFile(m_dir / "sample/level/raiting_button_0.rscene",
                    R"(<raiting_button_0><geometry name="body" model="location1_models.bench"/></raiting_button_0>)");
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile(m_dir / "sample"));
    cBuildingManager::Instance()->AddKindModel("hq");
    cBuildingManager::Instance()->AddKindModel("hotel_button_0");
    cBuildingManager::Instance()->AddKindModel("raiting_button_0");
    LevelEventTable::Register("building_sale", &MakeRecordedEvent);
    LevelEventTable::Register("sale_by_type", &MakeRecordedEvent);

    cGameSide::Get().profile = &profile;
    side.shell.specialBuildings = {"str", "tour", "dop"};
    effect = new cGameForm("effect", manager->GetRoot());
    side.shell.transitionForm = effect;
}

void LevelForm::TearDown() {
    if (m_questScript)
        cScriptServer::ReleaseInterface(m_questScript);
    m_log.reset();
    LevelEventTable::Clear();
    SingletoneBase::DestroyAll();
    cRecordedEvent::fired.clear();
    cWorkerCar::SetDefaultSpeed(m_carSpeed);
    if (m_window)
        GfxDestroyWindow(m_window);
}

cGameLevel* LevelForm::Build(const std::string& name) {
    cLocationDesc location;
    location.Load(name);
    auto* level = new cGameLevel(name, location, camera);
    level->UpdateHierarchy(true, true);
    return level;
}

void LevelForm::AppearAndCloseGoals(cGameLevel* level) {
    effect->Show();
    if (level->GetState() == cGameForm::kHidden)
        level->Show();
    for (int i = 0; i < 300 && !side.goals.open; ++i)
        Steps(1);
    ASSERT_TRUE(side.goals.open) << "the goals window opens once the transition form has gone";
    side.goals.CloseByPlayer();
}

cGameLevel* LevelForm::StartWithCars() {
    side.hud.MakePool(camera);
    cGameLevel* level = Build("location1");
    AppearAndCloseGoals(level);
    if (HasFatalFailure())
        return nullptr;
    Steps(120); // the opening drop
    side.panel.frozen = false; // the player pressed "start"
    return level;
}

void LevelForm::Load(cGameLevel* level, const std::string& xml) {
    cMemoryStream stream(xml.data(), static_cast<uint32_t>(xml.size()));
    cXmlDocument document;
    ASSERT_TRUE(document.Load(stream));
    level->LoadSettings(&document.GetRoot());
}

void LevelForm::RunScript(const std::string& chunk) {
    if (!m_questScript)
        m_questScript = cScriptServer::Instance()->CreateInterface();
    m_questScript->Run(chunk);
}

std::vector<cBuilding*> LevelForm::Buildings(cGameLevel* level) const {
    std::vector<cBuilding*> out;
    for (size_t i = 0; i < level->GetGrid().GetBuildingCount(); ++i)
        out.push_back(dynamic_cast<cBuilding*>(level->GetGrid().GetBuilding(i)));
    return out;
}

} // namespace leveltest
