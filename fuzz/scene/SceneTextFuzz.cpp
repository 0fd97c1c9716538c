// Feeds arbitrary text to the scene compiler through the XML reader. Every
// compiled scene must pass the binary reader's checks and read back into
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneResource.h"
#include "engine/core/XmlDocument.h"

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        cLog::Instance()->SetEnabled(false);
        return true;
    }();
    (void)quiet;

    cMemoryStream stream(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    document.Load(stream);
    std::vector<uint8_t> compiled;
    CompileSceneBinary(document.GetRoot(), "fuzz", compiled);

    cSceneData scene;
    std::string reason;
    Require(scene_format::ReadSceneBinary(compiled.data(), compiled.size(), scene, reason));
    Require(!scene.nodes.empty());
    std::vector<uint8_t> written;
    scene_format::WriteSceneBinary(scene, written);
    Require(written == compiled);
    return 0;
}
