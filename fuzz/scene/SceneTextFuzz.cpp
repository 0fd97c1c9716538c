// Feeds arbitrary text to the scene compiler through the XML reader. Every
// compiled scene must pass the binary reader's checks and read back into
// the same bytes.
#include <cstddef>
#include <cstdint>

#include "engine/core/MemoryStream.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneResource.h"
#include "engine/core/XmlDocument.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();

    cMemoryStream stream(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    document.Load(stream);
    std::vector<uint8_t> compiled;
    CompileSceneBinary(document.GetRoot(), "fuzz", compiled);

    cSceneData scene;
    std::string reason;
    FuzzRequire(scene_format::ReadSceneBinary(compiled.data(), compiled.size(), scene, reason));
    FuzzRequire(!scene.nodes.empty());
    std::vector<uint8_t> written;
    scene_format::WriteSceneBinary(scene, written);
    FuzzRequire(written == compiled);
    return 0;
}
