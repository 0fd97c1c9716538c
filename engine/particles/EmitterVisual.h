#pragma once
#include <memory>
#include <string>

#include "engine/particles/Emitter.h"
#include "engine/particles/EmitterResource.h"
#include "engine/scene/Visual.h"

// The visual of "emitter" objects: plays the emitter resource the object
// names at the object's world position and in its colour. It answers clip
// requests only for the resource's clip name; a start plays every layer from
// its beginning, a pause stops the emitter where it is. A clip duration
// scales the emitter's time so that its longest layer lasts that long.
class cEmitterVisual : public cVisual {
public:
    cEmitterVisual();
    ~cEmitterVisual() override;

    // Takes the resource of that name (with its loop flag) and makes a new
    // emitter for it; an unknown name or a bad file leaves none.
    void SetEmitterName(const std::string& name);
    const std::string& GetEmitterName() const { return m_name; }
    cEmitter* GetEmitter() override { return m_emitter.get(); }

    float GetClipDuration() override;
    float GetClipTime() override;
    void PlayClip(const std::string& name) override;
    void Resume() override;
    void SetClipLooped(const std::string& name, bool loop) override;
    void SetClipTime(float seconds) override;
    void SetClipTimeNormalized(float fraction) override;
    void Pause() override;
    bool IsPlaying() override;
    bool IsPlayingClip(const std::string& name) override;
    bool IsCurrentClip(const std::string& name) override;
    const std::string& GetClipName() override;
    bool IsClipLooped() override;
    void SetClipDuration(const std::string& clip, float seconds) override;

    bool Draw() override;
    void Update(float dt) override;
    void UpdateOwnerBounds() override {}
    void SetModel(const std::string&) override {}
    void SetTextureOffset(float, float) override {}

private:
    bool IsOurClip(const std::string& name) const;

    std::string m_name;
    cResourcePtr<cEmitterResource> m_resource;
    std::unique_ptr<cEmitter> m_emitter;
};
