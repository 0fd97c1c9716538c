// Feeds arbitrary bytes to the binary scene reader. A scene it accepts must
// write back into a file that reads again and writes the same bytes, and
// building objects from it, and looking nodes up in it, must stay inside
// its tables.
#include <cstddef>
#include <cstdint>

#include "engine/scene/GameObject.h"
#include "engine/core/MemoryStream.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();

    cSharedPtr<cStream> stream(new cMemoryStream(data, static_cast<uint32_t>(size)));
    cSceneResource resource("fuzz", cResourceSource(stream, ""));
    resource.Load();
    const cSceneData* scene = resource.GetData();
    if (!scene || scene->nodes.empty())
        return 0;

    std::vector<uint8_t> written, again;
    scene_format::WriteSceneBinary(*scene, written);
    cSceneData reread;
    std::string reason;
    FuzzRequire(scene_format::ReadSceneBinary(written.data(), written.size(), reread, reason));
    scene_format::WriteSceneBinary(reread, again);
    FuzzRequire(again == written);

    const cSceneNode* root = resource.GetRoot();
    resource.FindNode(scene->GetString(root->name) + "/a/b", nullptr);
    for (uint32_t i = root->firstChild; i < root->endChild; ++i)
        resource.FindNode(scene->GetString(scene->nodes[i].name) + "/x", root);

    // Every node type becomes a plain object, so the whole tree is built.
    cSceneManager* manager = cSceneManager::Instance();
    cGameObject holder("holder", nullptr);
    cGameObject* built = manager->CreateObject("object", "built", &holder);
    built->BuildFromNode(root);
    return 0;
}
