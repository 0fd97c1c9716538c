#include "engine/scene/GameTextureAnimation.h"

cGameTextureAnimation::cGameTextureAnimation(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent) {
    SetVisual(&m_animation);
    Properties().BindFunctionProperty("source", [this](const std::string& source) {
        m_animation.SetModel(source);
        m_animation.UpdateOwnerBounds();
    });
}

cGameTextureAnimation::~cGameTextureAnimation() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameTextureAnimation::Create(const std::string& name, cGameObject* parent) {
    return new cGameTextureAnimation(name, parent);
}
