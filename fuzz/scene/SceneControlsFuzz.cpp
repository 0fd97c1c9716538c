// Builds the objects of an arbitrary scene text (controls, edit boxes, clip
// rectangles, focus groups and the game's own object types, such as level
// buttons, panel pages, tourist meters and icon switchers, take their
// properties from it) and works
// them with a fixed round of input: the mouse pressed, dragged and released
// over a grid of points, text typed, Backspace, Enter and the arrows. The
// frames must stay safe whatever the properties and the layout say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/core/MemoryStream.h"
#include "engine/core/Singleton.h"
#include "engine/core/XmlDocument.h"
#include "engine/input/InputManager.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/scene/GameObjectTypes.h"
#include "game/level/GameSide.h"
#include "game/progress/GameProfile.h"
#include "platform/window/InputInjection.h"
#include "platform/window/InputKeys.h"
#include "platform/window/ScancodeTable.h"

namespace {

struct sRig {
    cSceneManager* manager = [] {
        cSceneManager* made = cSceneManager::Instance();
        RegisterGameObjectTypesForFuzz();
        return made;
    }();
    // The game's objects read the current player's progress.
    std::unique_ptr<cGameProfile> profile = [] {
        auto made = std::make_unique<cGameProfile>();
        cGameProfile::s_current = made.get();
        cGameSide side;
        side.profile = made.get();
        cGameSide::Install(side);
        return made;
    }();
    cInputManager* input = [] {
        cInputManager* manager = cInputManager::Instance();
        manager->Init(false);
        return manager;
    }();
    cInputInjector events{cInputInjector::eDelivery::kDirect};

    void Frame(float x, float y) {
        manager->SetPickRay(cRay(cVector3(x, y, -1000.0f), cVector3(0.0f, 0.0f, 2000.0f)));
        input->Update(0.1f);
        manager->ProcessInput();
        manager->Update(0.1f);
    }
    void Key(unsigned char key, bool down) { events.Key(ScancodeFromKeyCode(key), down); }
};

void Work(sRig& rig) {
    for (int y = -20; y <= 120; y += 35) {
        for (int x = -20; x <= 420; x += 55) {
            rig.events.Button(eMouseButton::kLeft, true);
            rig.Frame(static_cast<float>(x), static_cast<float>(y));
            rig.Frame(static_cast<float>(x + 30), static_cast<float>(y - 10));
            rig.events.Button(eMouseButton::kLeft, false);
            rig.Frame(static_cast<float>(x + 30), static_cast<float>(y - 10));
        }
    }
    const unsigned char keys[] = {kKeyA, kKeyBackspace, kKeyEnter, kKeyLeft, kKeyRight, kKeyUp, kKeyDown};
    for (unsigned char key : keys) {
        rig.Key(key, true);
        rig.events.Text("a_\xd7\x90");
        rig.Frame(10, 10);
        rig.Frame(10, 10);
        rig.Key(key, false);
        rig.Frame(10, 10);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    static sRig* rig = [] {
        auto* made = new sRig;
        // The singletons go before the event listeners' table does at exit.
        std::atexit([] { SingletoneBase::DestroyAll(); });
        return made;
    }();

    cMemoryStream stream(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    document.Load(stream);
    std::vector<uint8_t> compiled;
    CompileSceneBinary(document.GetRoot(), "fuzz", compiled);
    auto scene = std::make_unique<cSceneData>();
    std::string reason;
    if (!scene_format::ReadSceneBinary(compiled.data(), compiled.size(), *scene, reason))
        return 0;
    scene->LinkRecords();

    cGameObject* built = CreateObjectFromNode(scene->GetRoot(), rig->manager->GetRoot());
    Work(*rig);
    delete built;
    // Nothing the scene made may outlive it.
    FuzzRequire(rig->manager->GetModalStack().empty());
    return 0;
}
