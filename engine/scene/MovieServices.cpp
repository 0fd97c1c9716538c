#include "engine/scene/MovieServices.h"

#include "engine/resources/DataResource.h"
#include "engine/resources/ResourceManager.h"

namespace {

// Movie streams are read while they play and are already compressed.
class cStoredBytesResource : public cDataResource {
public:
    using cDataResource::cDataResource;
    bool CanCompress() const override { return false; }
};

} // namespace

void RegisterSubtitleResource() {
    cResourceManager* manager = cResourceManager::Instance();
    manager->RegisterType("subtilte", &cDataResource::Create, {"srt"});
}

void RegisterMovieResource() {
    cResourceManager* manager = cResourceManager::Instance();
    // A data resource kept as it is in packs; its entries keep the "data" type name.
    manager->RegisterType(
        "ogv",
        [](const std::string& name, const cResourceSource& source) -> cResource* {
            return new cStoredBytesResource(name, source);
        },
        {"ogv"});
}
