/*
 * Runs mouse-driven check boxes and radio buttons: input moves the hover and pushed flags, a
 * completed click reaches OnRelease, and the subclass decides there what SetChecked receives. Both
 * versions of SetChecked ignore an unchanged value, store a new one, refresh the texture offset
 * and fire the click event last. A radio button being checked also clears its siblings through
 * their properties, between storing and refreshing.
 */
#include "engine/scene/GameCheckbox.h"

#include <algorithm>

#include "engine/core/NameRegistry.h"
#include "engine/input/InputManager.h"
#include "engine/scene/PointerInput.h"

namespace {

struct sLook {
    float u, v;
};

// By checked, then by look.
constexpr sLook kLooks[2][cGameCheckControl::kLookCount] = {
    {{0.5f, 0.5f}, {0.5f, 0.0f}, {0.25f, 0.0f}, {0.0f, 0.0f}},
    {{0.75f, 0.5f}, {0.25f, 0.5f}, {0.0f, 0.5f}, {0.75f, 0.0f}},
};

} // namespace

void SetOnSiblings(cGameObject* object, const std::string& property, const std::string& value) {
    cGameObject* parent = object->GetParent();
    if (!parent)
        return;
    // A sibling's handler may change the list; each is looked up afresh.
    for (size_t i = 0; i < parent->GetChildren().size(); ++i) {
        cGameObject* sibling = parent->GetChildren()[i];
        if (sibling != object)
            sibling->Properties().SetByName(property, value);
    }
}

cGameCheckControl::cGameCheckControl(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_onClickId(cNameRegistry::Instance()->GetId(kOnClick)), m_modelVisual(false) {
    SetVisual(&m_modelVisual);
}

cGameCheckControl::~cGameCheckControl() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

void cGameCheckControl::GetLookOffset(bool checked, int look, float& u, float& v) {
    // Out-of-range looks are clamped to the nearest valid one. A checked, hovered control reads
    // row 1, column 2 and gets (0, 0.5).
    const sLook& l = kLooks[checked ? 1 : 0][std::clamp(look, 0, kLookCount - 1)];
    u = l.u;
    v = l.v;
}

void cGameCheckControl::UpdateView() {
    const int look = !IsEnabled() ? kLookDisabled : m_pushed ? kLookPushed : m_hover ? kLookHovered : kLookNormal;
    float u = 0.0f, v = 0.0f;
    GetLookOffset(m_checked, look, u, v);
    m_modelVisual.SetTextureOffset(u, v);
}

bool cGameCheckControl::OnInput() {
    if (!cInputManager::InstanceIfCreated())
        return false;
    const bool hit = pointer::HitsLocalBox(*this);
    if (hit != m_hover) {
        m_hover = hit;
        // Leaving the box drops the push, so a later release outside finds nothing to complete.
        m_pushed = m_pushed && hit;
        if (!m_pushed)
            UpdateView();
    }
    if (pointer::LeftPressed() && m_hover && TakesPress()) {
        m_pushed = true;
        UpdateView();
        return false;
    }
    if (pointer::LeftReleased()) {
        // Let go before the change is shown, so the new state shows hovered.
        const bool pushed = m_pushed;
        m_pushed = false;
        // TakesPress is asked again because other code may have checked the control between press
        // and release.
        if (pushed && TakesPress())
            OnRelease();
    }
    return false;
}

cGameCheckbox::cGameCheckbox(const std::string& name, cGameObject* parent) : cGameCheckControl(name, parent) {
    Properties().BindBoolMethods("checked", this, &cGameCheckbox::IsChecked, &cGameCheckbox::SetChecked);
}

cGameObject* cGameCheckbox::Create(const std::string& name, cGameObject* parent) {
    return new cGameCheckbox(name, parent);
}

// A change made through the "checked" property fires on_click just as a mouse click does.
void cGameCheckbox::SetChecked(bool checked) {
    if (checked == IsChecked())
        return;
    StoreChecked(checked);
    UpdateView();
    FireClick();
}

void cGameCheckbox::OnRelease() { SetChecked(!IsChecked()); }

cGameRadio::cGameRadio(const std::string& name, cGameObject* parent) : cGameCheckControl(name, parent) {
    for (const char* name : {"checked", "radio"})
        Properties().BindBoolMethods(name, this, &cGameRadio::IsChecked, &cGameRadio::SetChecked);
}

cGameObject* cGameRadio::Create(const std::string& name, cGameObject* parent) { return new cGameRadio(name, parent); }

void cGameRadio::SetChecked(bool checked) {
    if (checked == IsChecked())
        return;
    StoreChecked(checked);
    // The new state is stored first, so handlers run by a sibling's uncheck already see this
    // button checked. Siblings receive false, which skips this branch in them, so the call does
    // not bounce back.
    if (checked)
        SetOnSiblings(this, "radio", "false");
    UpdateView();
    FireClick();
}
