#pragma once
#include <string>

#include "engine/particles/EmitterVisual.h"
#include "engine/scene/GameObject.h"

// The "emitter" object: a particle effect of an emitter resource, named by
// its "emitter" property, started by a clip request for the resource's clip
// name.
class cGameEmitter : public cGameObject {
public:
    cGameEmitter(const std::string& name, cGameObject* parent);
    ~cGameEmitter() override;

    const char* GetTypeName() const override { return "emitter"; }
    cEmitterVisual& GetEmitterVisual() { return m_emitterVisual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cEmitterVisual m_emitterVisual;
};

// Registers the "emitter" resource type and the "emitter" object type; the
// game calls it at start-up, once the scene manager exists.
void RegisterEmitterTypes();
