// Feeds arbitrary bytes to the gscene reader. A file it accepts must write
// back into a contiguous file that reads again and writes the same bytes,
// and every name and range the runtime will index must lie inside its table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/mesh/GSceneFile.h"
#include "engine/core/MemoryStream.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Touches what the runtime reads without further checks, so a range the
// reader let through that lies outside its table shows under the sanitizers.
void Touch(const cGSceneFile& f) {
    const cGSceneTables& t = f.tables;
    volatile uint32_t sink = 0;
    for (const cGSceneMeshRecord& m : t.meshes) {
        sink = sink + static_cast<uint32_t>(std::strlen(t.GetString(m.name)));
        for (uint32_t p = m.parts.first; p < m.parts.end; ++p)
            for (uint32_t k = t.parts[p].textures.first; k < t.parts[p].textures.end; ++k)
                sink = sink + static_cast<uint32_t>(std::strlen(t.GetString(t.textureNames[k])));
        if (!m.vertices.IsEmpty() || !m.parts.IsEmpty()) {
            const cGSceneVertexData& vb = f.vertexBuffers.at(m.vertexBuffer);
            FuzzRequire(uint64_t(m.vertices.end) * vb.vertexSize <= vb.bytes.size());
        }
        for (uint32_t k = m.keyTimes.first; k < m.keyTimes.end; ++k)
            sink = sink + (t.keyTimes.at(k) > 0.0f ? 1u : 0u);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cGSceneFile file;
    if (!file.Read(data, static_cast<uint32_t>(size)))
        return 0;
    Touch(file);
    cMemoryStream first;
    FuzzRequire(file.Write(first));
    cGSceneFile again;
    FuzzRequire(again.Read(first.GetData(), first.GetSize()));
    cMemoryStream second;
    FuzzRequire(again.Write(second));
    FuzzRequire(first.GetSize() == second.GetSize() &&
                std::memcmp(first.GetData(), second.GetData(), first.GetSize()) == 0);
    return 0;
}
