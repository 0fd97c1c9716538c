// Feeds arbitrary bytes to the emitter reader. A file it accepts must write
// back into bytes that read again and write the same, and its layers must
// play a few frames (spawning, every controller applied, particles moved)
// without a fault the sanitizers see.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/MemoryStream.h"
#include "engine/particles/EmitterLayer.h"
#include "engine/particles/EmitterLayerState.h"
#include "engine/particles/EmitterResource.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Fewer particles than an emitter may hold keep each input quick.
constexpr size_t kRoom = 2000;

void Play(const cEmitterData& data) {
    const cEmitterBasis basis = cEmitterBasis::FromAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    for (const auto& layer : data.m_layers) {
        cEmitterLayerState state(*layer);
        for (int frame = 0; frame < 4; ++frame) {
            state.Step({1, 2, 3}, basis, 0.25f, data.m_loop, cParticleColor(), kRoom);
            FuzzRequire(state.m_particles.size() <= kRoom * 4);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    QuietFuzzLog();
    cMemoryStream stream(bytes, static_cast<uint32_t>(size));
    cEmitterData data;
    std::string error;
    if (!data.Read(stream, error)) {
        FuzzRequire(!error.empty() && data.m_layers.empty());
        return 0;
    }
    cMemoryStream first;
    FuzzRequire(data.Write(first));
    first.Seek(0, cStream::kBegin);
    cEmitterData again;
    FuzzRequire(again.Read(first, error));
    cMemoryStream second;
    FuzzRequire(again.Write(second));
    FuzzRequire(first.GetSize() == second.GetSize() &&
            std::memcmp(first.GetData(), second.GetData(), first.GetSize()) == 0);
    Play(data);
    return 0;
}
