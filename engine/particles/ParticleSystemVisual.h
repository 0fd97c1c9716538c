#pragma once
#include <memory>
#include <string>

#include "engine/particles/ParticleResource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Visual.h"

// The visual of "psystem" objects: one particle system built from the
// "particle" resource the object names, fed the object's world matrix and
// the frame time, drawn without depth test. Clip requests start the
// definition's named modes; the clip name itself is never reported.
class cParticleSystemVisual : public cVisual {
public:
    cParticleSystemVisual();
    ~cParticleSystemVisual() override;

    // Takes the "particle" resource of that name and builds a new system from
    // it; particles in flight vanish. An unknown name or a bad file leaves none.
    void SetModel(const std::string& name) override;
    const std::string& GetResourceName() const { return m_name; }
    // New particles spread over the model of the owner's parent ("mode" is "parent").
    void SetUseParentModel(bool on) { m_useParentModel = on; }
    bool GetUseParentModel() const { return m_useParentModel; }
    cParticleSystem* GetParticleSystem() override { return m_system.get(); }

    float GetClipDuration() override;
    float GetClipTime() override;
    void PlayClip(const std::string& name) override;
    void Resume() override {}
    void SetClipLooped(const std::string& name, bool loop) override;
    void SetClipTime(float) override {}
    void SetClipTimeNormalized(float) override {}
    void Pause() override;
    bool IsPlaying() override;
    bool IsPlayingClip(const std::string&) override { return false; }
    bool IsCurrentClip(const std::string&) override { return false; }
    const std::string& GetClipName() override { return EmptyClipName(); }
    bool IsClipLooped() override;
    void SetClipDuration(const std::string& clip, float seconds) override;

    bool Draw() override;
    // The first update after construction only arms the visual.
    void Update(float dt) override;
    void UpdateOwnerBounds() override {}
    void SetTextureOffset(float, float) override {}

private:
    std::string m_name;
    cResourcePtr<cParticleResource> m_resource;
    std::unique_ptr<cParticleSystem> m_system;
    bool m_useParentModel = false;
    bool m_skipNextUpdate = true;
};
