// A level built from an arbitrary scene, as the game builds a location from
// the scene of its name: the input is the text of the scene "location1",
// compiled as the game's packs hold it, with the game's object types
// registered, so its nodes may be
// the field, buildings' pages, level buttons, tourist meters, icon
// switchers or anything else. The level is then worked for a few frames
// with the mouse pressed and released over a grid of points, and deleted as
// a finished level is. Each input starts from fresh services and a fresh
// player, all gone when it ends. There is no graphics device, so no model
// loads; a "collision" property of two numbers, width and height, gives its
// object a box of that size instead (a model's name gives nothing), so a
// field with one has cells and the level a grid to build on.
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
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "fuzz/BoxShape.h"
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

void WorkLevel(cSceneManager* manager) {
    cInputManager* input = cInputManager::Instance();
    for (int y = 40; y <= 720; y += 170) {
        for (int x = 40; x <= 1000; x += 240) {
            manager->SetPickRay(cRay(cVector3(static_cast<float>(x), static_cast<float>(y), -1000.0f),
                                     cVector3(0.0f, 0.0f, 3000.0f)));
            for (bool down : {true, false}) {
                input->SetMouseButton(cInputManager::kMouseLeft, down);
                manager->ProcessInput();
                manager->Update(0.1f);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    const cFuzzPlayer player;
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

    auto* level = new cGameLevel(kLevelName, cLocationDesc(), manager->GetRoot());
    manager->Update(0.0f);
    WorkLevel(manager);
    level->MarkForDeletion();
    manager->Update(0.0f);

    scene->Unregister();
    delete scene;
    return 0;
}
