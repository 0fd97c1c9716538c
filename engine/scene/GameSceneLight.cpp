/*
 * Keeps one light in the scene manager's list in step with a scene object. The first collection
 * that finds the object visible takes a slot and fills it in; each later one refreshes its
 * transform and marks it used. The destructor gives the slot back.
 */
#include "engine/scene/GameSceneLight.h"

#include <cstdio>

#include "engine/math/MathTypes.h"
#include "platform/system/SystemThread.h"

cGameSceneLight::cGameSceneLight(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    Properties().BindFunctionProperty("diffuse", [this](const std::string& text) { SetDiffuse(text); });
}

cGameSceneLight::~cGameSceneLight() {
    // Its light goes off with the slot.
    if (m_slot)
        if (cSceneManager* manager = cSceneManager::Existing())
            manager->RemoveLightSlot(m_slot);
}

void cGameSceneLight::SetDiffuse(const std::string& text) {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    // All three numbers must parse: "1 0.5" yields 2 and leaves the old colour.
    if (std::sscanf(text.c_str(), "%f %f %f", &r, &g, &b) != 3)
        return;
    m_diffuse = {r, g, b, 1.0f};
    // Without a slot the colour is only stored, and SetUp passes it on later.
    if (m_slot)
        m_slot->light.SetDiffuse(r, g, b, 1.0f);
}

void cGameSceneLight::SetUp(cDirectXLight& light) const {
    light.SetType(0);
    // This placement is short-lived: CollectRenderList sets the object's world matrix right after
    // SetUp returns.
    cMatrix placed = MatrixTranslation(512.0f, 384.0f, -600.0f);
    placed.m31 = 0.0f;
    placed.m32 = 0.0f;
    placed.m33 = 1.0f;
    light.SetTransform(placed);
    light.SetDiffuse(m_diffuse.r, m_diffuse.g, m_diffuse.b, m_diffuse.a);
    light.SetAmbient(0.1f, 0.1f, 0.1f, 0.0f);
    light.SetSpecular(1.0f, 1.0f, 1.0f, 0.0f);
}

void cGameSceneLight::CollectRenderList(cRenderList& list, cGraphicsCamera* camera) {
    const bool collected = !HasFlag(kFlagSkipRender) &&
                           (GetTransform().GetAlpha() > kInvisibleAlpha || GetDebugMode() != 0);
    if (collected) {
        if (!m_slot) {
            ASSERT_MAIN_THREAD();
            m_slot = cSceneManager::Instance()->AddLightSlot();
            SetUp(m_slot->light);
        }
        m_slot->light.SetTransform(GetTransform().GetWorldMatrix());
        m_slot->used = true;
    }
    cGameObject::CollectRenderList(list, camera);
}

cGameObject* cGameSceneLight::Create(const std::string& name, cGameObject* parent) {
    return new cGameSceneLight(name, parent);
}
