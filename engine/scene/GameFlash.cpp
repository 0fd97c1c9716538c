/*
 * Blinks a model by alternating timed shown and hidden phases, both run from one countdown in
 * Update. In manual mode an expired countdown only hides the model, and ShowModel brings it back.
 */
#include "engine/scene/GameFlash.h"

#include "engine/core/StringUtils.h"

cGameFlash::cGameFlash(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_modelVisual(false) {
    SetVisual(&m_modelVisual);
    cPropertyStore& properties = Properties();
    properties.BindBool("manual", &m_manual);
    properties.BindFloatProperty("visible_time", &m_visibleTime);
    properties.BindFloatProperty("random_min", &m_randomMin);
    properties.BindFloatProperty("random_max", &m_randomMax);
    properties.BindFunctionProperty("show_model", [this](const std::string&) { ShowModel(); });
}

cGameFlash::~cGameFlash() { SetVisual(nullptr); }

void cGameFlash::Update(float dt) {
    m_timer -= dt;
    if (m_timer < 0.0f) {
        const bool shown = m_manual ? false : !m_shown;
        // The hidden phase's length comes from the game's own generator, so
        // a seeded run repeats its flashes.
        m_timer = shown ? m_visibleTime : RandomRange(m_randomMin, m_randomMax);
        SetShown(shown);
    }
    cGameObject::Update(dt);
}

void cGameFlash::ShowModel() {
    m_timer = m_visibleTime;
    SetShown(true);
}

void cGameFlash::SetShown(bool shown) {
    m_shown = shown;
    // Hiding uses the fourth colour component; the other three are overwritten with 1 each time.
    GetTransform().SetColour(1.0f, 1.0f, 1.0f, shown ? 1.0f : 0.0f);
}

cGameObject* cGameFlash::Create(const std::string& name, cGameObject* parent) { return new cGameFlash(name, parent); }
