#pragma once
#include <string>

#include "engine/particles/EmitterVisual.h"
#include "engine/scene/GameObject.h"

// The "emitter" object: an emitter effect in the scene tree. Write-only
// properties: "emitter" names the resource, "shader" the material's shader,
// and "sim_over_parent", read once the object is built, simulates the
// particles in the space of the ancestor that many levels up (any text not
// empty switches it on; "0" is the object itself).
class cGameEmitter : public cGameObject {
public:
    cGameEmitter(const std::string& name, cGameObject* parent);
    ~cGameEmitter() override;

    const char* GetTypeName() const override { return "emitter"; }
    void OnCreated() override;
    cEmitterVisual& GetEmitterVisual() { return m_visual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cEmitterVisual m_visual;
};
