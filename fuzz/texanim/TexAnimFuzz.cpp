// The flip-book reader on arbitrary bytes: a refused file leaves nothing
// behind; an accepted one keeps every index, index run, texture and frame
// number inside what it holds, and is then loaded as a resource on the
// device and played: every clip stepped through, jumped about in, retimed,
// and every frame drawn with its texture.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/ResourceTexture.h"
#include "engine/render/ResourceTextureAnimation.h"
#include "engine/render/TextureAnimationData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TextureAnimationVisual.h"
#include "fuzz/FuzzDevice.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The entry point registers the resource under this name and Exercise finds it by the same name
// through SetModel.
const char* const kName = "fuzz";
// Texture names the target provides; frames naming others draw nothing.
constexpr size_t kTexturesProvided = 4;

// A texture of the name: one white texel.
class cWhiteTexture : public cResourceTexture {
public:
    using cResourceTexture::cResourceTexture;
    // Reads nothing from its source, so Exercise can construct it with an empty one.
    bool Load() override {
        SetTexture(CreateWhiteTexture());
        return true;
    }
};

void Check(const cTexAnimData& data) {
    const uint32_t vertices = data.GetVertexCount();
    FuzzRequire(data.vertices.size() == size_t(vertices) * cTexAnimData::kVertexSize);
    for (uint16_t index : data.indices)
        FuzzRequire(index < vertices);
    for (const TexAnimFrame& frame : data.frames) {
        // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFFF + 2 would come out as 1 and
        // pass.
        FuzzRequire(uint64_t(frame.startIndex) + frame.indexCount <= data.indices.size());
        FuzzRequire(frame.textureIndex < data.textureNames.size());
    }
    for (const auto& [name, clip] : data.clips) {
        // End times are running sums: durations 0.5 and 0.25 must give 0.5 and 0.75, with a total
        // of 0.75. Exact comparison requires the reader to add the same floats in the same order.
        float sum = 0.0f;
        for (const TexAnimClipEntry& entry : clip.entries) {
            FuzzRequire(entry.frame < data.frames.size());
            FuzzRequire(std::isfinite(entry.duration) && entry.duration >= 0.0f);
            sum += entry.duration;
            FuzzRequire(entry.endTime == sum);
        }
        FuzzRequire(clip.totalDuration == sum);
    }
}

void Play(cTextureAnimationVisual& visual, const std::string& clip, float total) {
    visual.PlayClip(clip);
    // From no time at all to a step far longer than ordinary clips.
    for (float dt : {0.0f, 0.01f, 0.3f, 2.0f, 1e9f}) {
        visual.Update(dt);
        visual.Draw();
    }
    // Before the start, at both ends, past the end, and values that are not finite.
    for (float t : {-1.0f, 0.0f, total * 0.5f, total, total * 2.0f, NAN, INFINITY}) {
        visual.SetClipTime(t);
        visual.Draw();
    }
    visual.SetClipTimeNormalized(0.999f);
    // The added half second keeps the new duration above zero for a clip whose total is 0; a total
    // of 2 becomes 6.5.
    visual.SetClipDuration(clip, total * 3.0f + 0.5f);
    // Flips the looping mode, so the updates below run the retimed clip the other way.
    visual.SetClipLooped(clip, !visual.IsClipLooped());
    for (int i = 0; i < 4; ++i)
        visual.Update(0.05f);
    visual.Draw();
    (void)visual.GetHitBox();
}

void Exercise(const std::vector<std::string>& textures, const std::vector<std::string>& clips,
              const std::vector<float>& totals) {
    // Holds the textures made here, which this function must unregister and delete itself.
    std::vector<cResourceTexture*> made;
    for (size_t i = 0; i < textures.size() && i < kTexturesProvided; ++i) {
        made.push_back(new cWhiteTexture(textures[i], cResourceSource()));
        made.back()->Register();
    }
    {
        // The inner block destroys the visual, then its owner, before the textures it may draw
        // with are deleted below.
        cGameObject owner("owner", nullptr);
        cTextureAnimationVisual visual;
        visual.Attach(&owner);
        visual.SetModel(kName);
        FuzzRequire(visual.GetResource() != nullptr);
        visual.Draw();
        // At most 16 clips are played, which bounds the work per input. Both lists share one
        // index, so totals[i] belongs to clips[i].
        for (size_t i = 0; i < clips.size() && i < 16; ++i)
            Play(visual, clips[i], totals[i]);
    }
    for (cResourceTexture* texture : made) {
        texture->Unregister();
        delete texture;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeFuzzDevice();
    // The stream takes a 32-bit length; a larger size would be cut by the casts below.
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream in(data, static_cast<uint32_t>(size));
    cTexAnimData parsed;
    std::string reason;
    if (!ReadTexAnimData(in, parsed, reason)) {
        // A refusal must leave all five containers empty and give a reason.
        FuzzRequire(parsed.vertices.empty() && parsed.indices.empty() && parsed.frames.empty() &&
                    parsed.clips.empty() && parsed.textureNames.empty() && !reason.empty());
        return 0;
    }
    Check(parsed);
    std::vector<std::string> clips;
    std::vector<float> totals;
    for (const auto& [name, clip] : parsed.clips) {
        clips.push_back(name);
        totals.push_back(clip.totalDuration);
    }

    // The resource gets a stream of its own, since the first was already consumed by the direct
    // read.
    cSharedPtr<cStream> bytes(new cMemoryStream(data, static_cast<uint32_t>(size)));
    auto* resource = new cResourceTextureAnimation(kName, cResourceSource(bytes, ""));
    // Must come before Exercise, which requires the lookup by name to succeed. Exercise has
    // destroyed its visual by the time the resource is unregistered and deleted.
    resource->Register();
    Exercise(parsed.textureNames, clips, totals);
    resource->Unregister();
    delete resource;
    return 0;
}
