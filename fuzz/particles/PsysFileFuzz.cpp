// Feeds arbitrary bytes to the particle-system reader. A definition it
// accepts must write back into bytes that read again and write the same,
// and must play a few frames of every mode (bursts, particles moved and
// coloured) and draw each on the device, born at the emitter and spread
// over a model's shape (a quad and the full sample scene's meshes), without
// a fault the sanitizers see.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/GScene.h"
#include "engine/render/ModelInstance.h"
#include "engine/resources/ResourceSource.h"
#include "fuzz/FuzzDevice.h"
#include "fuzz/FuzzSupport.h"
#include "tools/gscene/GSceneSamples.h"

namespace {

// Fewer particles a burst than a file may ask for keep each input quick.
constexpr int32_t kBurst = 200;

// The shapes particles are spread over: no model, then every mesh of two
// scenes made once (a flat quad and one of every mesh kind).
std::vector<cModelInstance*>& Shapes() {
    static std::vector<cModelInstance*>* shapes = [] {
        auto* made = new std::vector<cModelInstance*>{nullptr};
        const std::pair<const char*, gscenefix::cGSceneBuilder> scenes[] = {{"shape_quad", gscenefix::QuadSample("none")},
                                                                 {"shape_full", gscenefix::FullSample()}};
        for (const auto& [name, builder] : scenes) {
            const std::string bytes = builder.BuildBytes();
            FuzzRequire(!bytes.empty());
            auto* stream = new cMemoryStream;
            stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
            stream->Seek(0, cStream::kBegin);
            auto* resource = new cGSceneResource(name, cResourceSource(cSharedPtr<cStream>(stream), ""));
            resource->Register(); // kept for the whole run
            cResourcePtr<cGSceneResource> held(name);
            FuzzRequire(held && held->GetScene());
            for (const cGSceneMesh& mesh : held->GetScene()->GetMeshes()) {
                auto* model = new cModelInstance;
                model->SetModel(std::string(name) + "." + mesh.GetName(), false);
                made->push_back(model);
            }
        }
        return made;
    }();
    return *shapes;
}

void Play(cParticleSystemDef def, cModelInstance* shape) {
    def.m_count = std::min(def.m_count, kBurst);
    cParticleSystem system(def);
    system.SetShape(shape);
    FuzzRequire(system.GetMaxParticles() <= cParticleSystem::kMaxParticles);
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    for (const cParticleMode& mode : def.m_modes) {
        system.SetMode(mode.name);
        for (int frame = 0; frame < 4; ++frame) {
            system.SetTransform(MatrixTranslation(float(frame), 0, 0));
            system.Update(0.25f);
            FuzzRequire(system.GetParticles().size() <= size_t(kBurst) * (frame + 1) + cParticleSystem::kMaxParticles);
        }
        // Drawn once a mode, with what four frames made: a frame on the
        // device costs more than the rest of an input.
        graphics->BeginFrame();
        system.Draw();
        graphics->EndFrame();
        system.StopLooping();
        system.Update(0.25f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    MakeFuzzDevice();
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
    // The shape by the input's length: every shape over the corpus, one a run.
    const std::vector<cModelInstance*>& shapes = Shapes();
    Play(def, shapes[size % shapes.size()]);
    return 0;
}
