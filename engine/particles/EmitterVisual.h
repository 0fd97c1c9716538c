#pragma once
#include <memory>
#include <string>

#include "engine/math/Matrix.h"
#include "engine/particles/Emitter.h"
#include "engine/particles/EmitterResource.h"
#include "engine/scene/Visual.h"

// The visual of "emitter" objects: plays the emitter resource the object
// names at the object's position and in its colour. It answers clip
// requests only for the resource's clip name; a start plays every layer from
// its beginning, a pause stops the emitter where it is. A clip duration
// scales the emitter's time so that its longest layer lasts that long.
//
// Particles live in world space and stay behind when the object moves;
// simulated over a parent they live in that ancestor's space instead and
// move with it.
class cEmitterVisual : public cVisual {
public:
    cEmitterVisual();
    ~cEmitterVisual() override;

    // Takes the resource of that name (with its loop flag) and makes a new
    // emitter for it, with the stored shader; an unknown name or a bad file
    // leaves none.
    void SetEmitterName(const std::string& name);
    const std::string& GetEmitterName() const { return m_name; }
    cEmitter* GetEmitter() override { return m_emitter.get(); }
    // Stores the name and gives the emitter's material that shader (none
    // when no shader has the name).
    void SetShader(const std::string& name);
    const std::string& GetShader() const { return m_shader; }
    // Simulates in the space of the ancestor that many levels up (0 or
    // less: the object itself).
    void SetSimulateOverParent(int levels);
    bool IsSimulatedOverParent() const { return m_overParent; }
    int GetParentLevels() const { return m_parentLevels; }

    float GetClipDuration() override;
    float GetClipTime() override;
    void PlayClip(const std::string& name) override;
    void Resume() override {}
    void SetClipLooped(const std::string& name, bool loop) override;
    void SetClipTime(float) override {}
    void SetClipTimeNormalized(float) override {}
    void Pause() override;
    bool IsPlaying() override;
    bool IsPlayingClip(const std::string& name) override;
    bool IsCurrentClip(const std::string& name) override;
    const std::string& GetClipName() override;
    bool IsClipLooped() override;
    void SetClipDuration(const std::string& clip, float seconds) override;

    bool Draw() override;
    // The first update after construction only arms the visual.
    void Update(float dt) override;
    void UpdateOwnerBounds() override {}
    // The resource comes only by SetEmitterName.
    void SetModel(const std::string&) override {}
    void SetTextureOffset(float, float) override {}

private:
    bool IsOurClip(const std::string& name) const;
    // The ancestor whose space the particles live in.
    cGameObject* SimulationFrame() const;
    void ApplyShader();

    std::string m_name;
    cResourcePtr<cEmitterResource> m_resource;
    std::unique_ptr<cEmitter> m_emitter;
    cMatrix m_drawMatrix;
    std::string m_shader = "color";
    int m_parentLevels = 0;
    bool m_overParent = false;
    bool m_skipNextUpdate = true;
};
