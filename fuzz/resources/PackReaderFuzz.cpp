// Arbitrary bytes as a pack file. Every entry the reader accepts is loaded
// through the type its pack names, from the pack's stream, as a game loads
// it: texts, scenes, mesh scenes, sounds (played), textures (drawn), XML,
// raw data. The pack written from what was read must read back with the
// same entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/render/GScene.h"
#include "engine/render/ResourceTexture.h"
#include "engine/resources/Archiver.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceFile.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundResource.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextResource.h"
#include "fuzz/FuzzDevice.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/sound/SoundReaderFuzz.h"

namespace {

// The types a game registers before its packs open. Scripts are left out:
// a chunk may loop for ever, and the script target runs them with a budget.
void RegisterTypes() {
    static const bool done = [] {
        MakeFuzzDevice(); // the graphics object registers the texture and mesh-scene types
        TextManager::Instance();
        RegisterSoundResourceType();
        RegisterSceneResource();
        return true;
    }();
    (void)done;
}

// Every child of the root is found by the path "root/child" (the first
// child of its name), where the names hold no path separator.
void CheckChildPaths(const cSceneResource& scene, const cSceneNode& root) {
    const cSceneData& data = *root.data;
    const std::string rootName = data.GetString(root.name);
    for (uint32_t i = root.firstChild; i < root.endChild && i < data.nodes.size(); ++i) {
        const std::string name = data.GetString(data.nodes[i].name);
        if ((rootName + name).find('/') != std::string::npos)
            continue;
        const cSceneNode* found = scene.FindNode(rootName + "/" + name, nullptr);
        FuzzRequire(found && data.GetString(found->name) == name);
    }
}

void UseLoaded(cResource& resource) {
    if (auto* sound = dynamic_cast<cSoundResource*>(&resource)) {
        if (cSoundFormatReader* reader = sound->GetReader())
            PlaySoundReader(*reader);
    } else if (auto* texture = dynamic_cast<cResourceTexture*>(&resource)) {
        DrawWithTexture(texture->GetTexture());
    } else if (auto* scene = dynamic_cast<cSceneResource*>(&resource)) {
        if (const cSceneNode* root = scene->GetRoot())
            CheckChildPaths(*scene, *root);
    } else if (auto* text = dynamic_cast<cTextResource*>(&resource)) {
        for (const auto& [chapter, sections] : text->GetTable())
            for (const auto& [section, phrases] : sections)
                for (const auto& [name, phrase] : phrases)
                    FuzzRequire(text->Find(chapter, section, name) == &phrase);
    } else if (auto* gscene = dynamic_cast<cGSceneResource*>(&resource)) {
        if (const cGScene* loaded = gscene->GetScene())
            for (const cGSceneMesh& mesh : loaded->GetMeshes())
                FuzzRequire(gscene->FindMesh(mesh.GetName()) != nullptr);
    }
}

// What the pack holds, in order: type and name of every entry.
std::vector<std::string> Entries(const cResourceFile& file) {
    std::vector<std::string> entries;
    for (const cResource* resource : file.GetResources())
        entries.push_back(std::string(resource->GetTypeName()) + ":" + resource->GetName());
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    RegisterTypes();
    cSharedPtr<cStream> pack(new cMemoryStream(data, static_cast<uint32_t>(size)));
    cResourceFile file;
    if (!file.ReadPack(pack, "fuzz")) {
        FuzzRequire(!file.HasResources());
        return 0;
    }
    for (cResource* resource : file.GetResources()) {
        cResourceInfo info;
        resource->GetInfo(info);
        resource->AddRef();
        UseLoaded(*resource);
        resource->Release();
    }
    // "-pack" of what was read: every entry again, under its type and name.
    auto written = cSharedPtr<cStream>(new cMemoryStream());
    FuzzRequire(file.SavePack(*written, cArchiver::kModeDefault));
    cResourceFile again;
    FuzzRequire(again.ReadPack(written, "again") || file.GetResources().empty());
    FuzzRequire(Entries(again) == Entries(file));
    return 0;
}
