// Feeds arbitrary bytes to the particle-system reader. A definition it
// accepts must write back into bytes that read again and write the same,
// and must play a few frames of every mode (bursts, particles moved and
// coloured) without a fault the sanitizers see.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/MemoryStream.h"
#include "engine/particles/ParticleSystem.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Fewer particles a burst than a file may ask for keep each input quick.
constexpr int32_t kBurst = 200;

void Play(cParticleSystemDef def) {
    def.m_count = std::min(def.m_count, kBurst);
    cParticleSystem system(def);
    FuzzRequire(system.GetMaxParticles() <= cParticleSystem::kMaxParticles);
    for (const cParticleMode& mode : def.m_modes) {
        system.SetMode(mode.name);
        for (int frame = 0; frame < 4; ++frame) {
            system.SetTransform(MatrixTranslation(float(frame), 0, 0));
            system.Update(0.25f);
            FuzzRequire(system.GetParticles().size() <= size_t(kBurst) * (frame + 1) + cParticleSystem::kMaxParticles);
        }
        system.StopLooping();
        system.Update(0.25f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    QuietFuzzLog();
    cMemoryStream stream(bytes, static_cast<uint32_t>(size));
    cParticleSystemDef def;
    std::string error;
    if (!def.Read(stream, error)) {
        FuzzRequire(!error.empty() && def.m_keys.empty() && def.m_modes.empty());
        return 0;
    }
    cMemoryStream first;
    FuzzRequire(def.Write(first));
    first.Seek(0, cStream::kBegin);
    cParticleSystemDef again;
    FuzzRequire(again.Read(first, error));
    cMemoryStream second;
    FuzzRequire(again.Write(second));
    FuzzRequire(first.GetSize() == second.GetSize() &&
                std::memcmp(first.GetData(), second.GetData(), first.GetSize()) == 0);
    Play(def);
    return 0;
}
