/*
 * Turns the pointer's state into a texture offset and script events for one button of the map. The
 * look depends on the enabled, pressed, hover and passed flags, so a change to one of them has to
 * be followed by UpdateLook. m_pressed serves the look, while m_armed remembers that a press began
 * here and decides whether a release is a click.
 */
#include "game/shell/LevelButton.h"

#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundPlayer.h"

cLevelButton::cLevelButton(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_modelVisual(false), m_clickSound(kClickSound) {
    SetVisual(&m_modelVisual);
    cPropertyStore& properties = Properties();
    properties.BindFunctionProperty("click_snd", [this](const std::string& v) { m_clickSound.SetByName(v); });
    properties.BindFunctionProperty("passed", [this](const std::string& v) { SetPassed(v == "1" || v == "true"); });
}

cLevelButton::~cLevelButton() {
    m_clickSound.Reset();
    // Nothing may reach the visual from the object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cLevelButton::Create(const std::string& name, cGameObject* parent) {
    return new cLevelButton(name, parent);
}

void cLevelButton::OnCreated() {
    cGameObject::OnCreated();
    LoadMaterials();
    UpdateLook();
}

void cLevelButton::SetPassed(bool passed) {
    m_passed = passed;
    UpdateLook();
}

void cLevelButton::GetLook(float& u, float& v) const {
    if (!IsEnabled()) {
        u = 0.0f, v = 0.5f;
    } else if (m_pressed) {
        u = 0.5f, v = m_passed ? 0.5f : 0.0f;
    } else if (m_hover) {
        u = 0.25f, v = m_passed ? 0.5f : 0.0f;
    } else {
        u = m_passed ? 0.75f : 0.0f, v = 0.0f;
    }
}

void cLevelButton::UpdateLook() {
    float u = 0.0f, v = 0.0f;
    GetLook(u, v);
    m_modelVisual.SetTextureOffset(u, v);
}

bool cLevelButton::OnInput() {
    const bool hover = pointer::HitsLocalBox(*this);
    if (hover != m_hover) {
        m_hover = hover;
        // Leaving drops the pressed look but not m_armed, so pressing, sliding off, coming back
        // and releasing still clicks.
        if (!hover)
            m_pressed = false;
        if (!m_pressed)
            UpdateLook();
    }
    if (m_hover && pointer::LeftPressed()) {
        if (!m_pressed && m_clickSound)
            cSoundPlayer::Instance()->PlayEffect(m_clickSound, false, 0.0f, 1.0f);
        FireEvent("on_mouse_down");
        m_pressed = true;
        m_armed = true;
        UpdateLook();
        return false;
    }
    if (pointer::LeftReleased())
        return Release();
    return false;
}

bool cLevelButton::Release() {
    m_pressed = false;
    UpdateLook();
    bool clicked = false;
    // Runs for a release anywhere, so both flags are needed: the pointer is here now and the press
    // began here.
    if (m_hover && m_armed) {
        FireEvent("on_click");
        cSceneManager::SetInputStop();
        clicked = true;
    }
    // Disarmed even by a release outside; otherwise a later press elsewhere, released over this
    // button, would count as a click.
    m_armed = false;
    FireEvent("on_mouse_up");
    return clicked;
}

void cLevelButton::OnEnableChanged() { UpdateLook(); }
