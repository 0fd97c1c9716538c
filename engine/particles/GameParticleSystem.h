#pragma once
#include <string>

#include "engine/particles/ParticleSystemVisual.h"
#include "engine/scene/GameObject.h"

// The "psystem" object: a particle system in the scene tree. Write-only
// properties: "particles" names the "particle" resource, "mode" set to
// exactly "parent" spreads new particles over the parent's model. It sorts
// after most things (sort key 100).
class cGameParticleSystem : public cGameObject {
public:
    cGameParticleSystem(const std::string& name, cGameObject* parent);
    ~cGameParticleSystem() override;

    const char* GetTypeName() const override { return "psystem"; }
    cParticleSystemVisual& GetParticleVisual() { return m_visual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cParticleSystemVisual m_visual;
};
