// Arbitrary bytes as a resource list ("*.resource"): the resources it
// describes are made, loaded from their elements, written in the form packs
// keep them in, and that form must read back to what was loaded.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/scene/SceneResource.h"
#include "engine/text/PackedTexts.h"
#include "engine/text/TextManager.h"
#include "engine/text/TextResource.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The list is read from a file, as the manager reads every list, written
// again for every input.
const std::string& ListPath() {
    static const std::string path = FuzzTempFolder() + "/fuzz.resource";
    return path;
}

void RegisterTypes() {
    static const bool done = [] {
        QuietFuzzLog();
        TextManager::Instance();
        RegisterSceneResource();
        return true;
    }();
    (void)done;
}

// The saved form of a loaded resource reads back to what it held.
void CheckSaved(cResource& resource) {
    cMemoryStream saved;
    resource.Save(saved);
    saved.Seek(0, cStream::kBegin);
    if (auto* text = dynamic_cast<cTextResource*>(&resource)) {
        cTextTable again;
        FuzzRequire(ReadPackedTexts(saved, again) && again == text->GetTable());
    } else if (auto* scene = dynamic_cast<cSceneResource*>(&resource)) {
        if (!scene->GetData())
            return;
        cSceneData again;
        std::string reason;
        FuzzRequire(scene_format::ReadSceneBinary(saved.GetData(), saved.GetSize(), again, reason));
        FuzzRequire(again.nodes.size() == scene->GetData()->nodes.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterTypes();
    {
        std::ofstream out(ListPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FuzzRequire(static_cast<bool>(out));
    }
    std::vector<cResource*> resources;
    cResourceManager::Instance()->LoadResourceList(ListPath(), resources);
    for (cResource* resource : resources) {
        FuzzRequire(resource->GetSource().IsDescribedInXml());
        resource->AddRef();
        CheckSaved(*resource);
        resource->Release();
        FuzzRequire(resource->GetRefCount() == 0);
        delete resource;
    }
    return 0;
}
