// A level built from an arbitrary scene, as the game builds a location from
// the scene of its name: the input is the text of the scene "location1",
// compiled as the game's packs hold it, with the game's object types
// registered, so its nodes may be the field, buildings' pages, level
// buttons, tourist meters, icon switchers or anything else. The level is
// shown as the shell shows it and played for a few hundred frames: the
// goals window closed, the opening drop, clicks over the map, every kind of
// the catalogue placed in build mode over a grid of points, roads dragged,
// the start pressed and the level run on, demolition, a restart from the
// in-game menu, and the way back to the map, after which it goes as a
// finished level does. Each input starts from fresh services, a fresh
// player and the same random sequence, all gone when it ends. There is no
// graphics device, so no model loads; a "collision" property of two
// numbers, width and height, gives its object a box of that size instead
// (a model's name gives nothing), so a field with one has cells and the
// level a grid to build on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/input/InputManager.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/CollisionShape.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "fuzz/BoxShape.h"
#include "fuzz/FuzzLevelSide.h"
#include "fuzz/FuzzPlayer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/scene/GameObjectTypes.h"
#include "game/level/GameLevel.h"
#include "game/progress/LocationDesc.h"

namespace {

constexpr const char* kLevelName = "location1";

cCollisionShape* MakeFuzzBoxShape(const std::string& name) {
    float width = 0.0f, height = 0.0f;
    char rest = 0;
    if (std::sscanf(name.c_str(), "%f %f %c", &width, &height, &rest) != 2)
        return nullptr;
    return new cBoxShape(cBoundBox(cVector3(0.0f, 0.0f, 0.0f), cVector3(width, height, 0.0f)));
}

using fuzz_level::cLevelSide;

constexpr float kFrame = 0.1f;

// Points over the design screen, the map's cells and the panel's band alike.
template <class F>
void ForEachPoint(int step, F&& f) {
    for (int y = 40; y <= 720; y += step)
        for (int x = 40; x <= 1000; x += step)
            f(static_cast<float>(x), static_cast<float>(y));
}

// The level, while it lives: it goes by itself once closed.
cGameLevel* Live(int32_t handle) { return dynamic_cast<cGameLevel*>(ObjectHandles::Find(handle)); }

void PlayLevel(cLevelSide& side, int32_t level) {
    // The level appears and opens its goals; the player reads them and
    // closes them, and the owned buildings drop in.
    for (int i = 0; i < 4; ++i)
        cLevelSide::Frame(500.0f, 400.0f, false, kFrame);
    side.goals.Close();
    for (int i = 0; i < 30; ++i)
        cLevelSide::Frame(500.0f, 400.0f, false, kFrame);
    // What a location's start gives the player to build with.
    if (cGameProfile* profile = cGameSide::Get().profile) {
        profile->m_money = 20000;
        profile->m_workers = 6;
        profile->m_materials = 30;
    }
    ForEachPoint(170, [](float x, float y) { cLevelSide::Click(x, y, kFrame); });
    // Build mode: each kind over the map, placed wherever it may stand.
    for (const char* kind : fuzz_level::kPlacedKinds)
        ForEachPoint(160, [&](float x, float y) {
            if (side.panel.tool != eBuildTool::kPlaceBuilding)
                side.panel.Choose(eBuildTool::kPlaceBuilding, kind);
            // The pointer comes over the point, then presses there.
            cLevelSide::Frame(x, y, false, kFrame);
            cLevelSide::Frame(x, y, true, kFrame);
        });
    cLevelSide::Frame(500.0f, 400.0f, false, kFrame);
    // A road dragged along two rows.
    side.panel.Choose(eBuildTool::kLayRoad, std::string());
    for (float y : {300.0f, 340.0f})
        for (float x = 40.0f; x <= 1000.0f; x += 40.0f)
            cLevelSide::Frame(x, y, true, kFrame);
    cLevelSide::Frame(1000.0f, 340.0f, false, kFrame);
    side.panel.Choose(eBuildTool::kNone, std::string());
    // The start pressed: the clock, the sites, income and the events run.
    side.panel.SetFrozen(false);
    for (int i = 0; i < 60; ++i)
        cLevelSide::Frame(500.0f, 400.0f, false, 0.5f);
    ForEachPoint(170, [](float x, float y) { cLevelSide::Click(x, y, kFrame); });
    side.panel.Choose(eBuildTool::kDemolish, std::string());
    ForEachPoint(170, [](float x, float y) { cLevelSide::Click(x, y, kFrame); });
    side.panel.Choose(eBuildTool::kNone, std::string());
    // The in-game menu: Restart, then the levels map.
    side.panel.menu.Click("on_restart");
    for (int i = 0; i < 4; ++i)
        cLevelSide::Frame(500.0f, 400.0f, false, kFrame);
    side.goals.Close();
    side.panel.SetFrozen(false);
    for (int i = 0; i < 10; ++i)
        cLevelSide::Frame(500.0f, 400.0f, false, 0.5f);
    side.panel.menu.Click("on_map");
    for (int i = 0; i < 10 && Live(level); ++i)
        cLevelSide::Frame(500.0f, 400.0f, false, kFrame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    const cFuzzPlayer player;
    cLevelSide side;
    // Before the scene manager, which installs the model files' shapes only where none is.
    cCollisionShape::SetFactory(&MakeFuzzBoxShape);
    cSceneManager* manager = cSceneManager::Instance();
    RegisterGameObjectTypesForFuzz();

    cMemoryStream text(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    document.Load(text);
    std::vector<uint8_t> compiled;
    CompileSceneBinary(document.GetRoot(), kLevelName, compiled);
    cSharedPtr<cStream> bytes(new cMemoryStream(compiled.data(), static_cast<uint32_t>(compiled.size())));
    cResource* scene = cResourceManager::Instance()->CreateResource(cSceneResource::kTypeName, kLevelName,
                                                                    cResourceSource(bytes, ""));
    FuzzRequire(dynamic_cast<cSceneResource*>(scene) != nullptr);
    scene->Register();

    auto* level = new cGameLevel(kLevelName, cLocationDesc());
    const int32_t handle = ObjectHandles::Get(level);
    side.Show(level);
    PlayLevel(side, handle);
    if (cGameLevel* left = Live(handle)) {
        if (left->GetParent())
            left->MarkForDeletion();
        else
            delete left;
    }
    manager->Update(0.0f);

    scene->Unregister();
    delete scene;
    return 0;
}
