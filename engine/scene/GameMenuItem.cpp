/*
 * Makes a line of text act as one choice in a group of siblings. OnInput turns a mouse release
 * over the item into SetChecked and a click event; SetChecked unchecks the siblings and shows the
 * selection object that OnCreated looked up.
 */
#include "engine/scene/GameMenuItem.h"

#include "engine/core/NameRegistry.h"
#include "engine/input/InputManager.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/GameCheckbox.h"
#include "engine/scene/GameText.h"
#include "engine/scene/SceneManager.h"

cGameMenuItem::cGameMenuItem(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_onClickId(cNameRegistry::Instance()->GetId(kOnClick)) {
    SetVisual(&m_textVisual);
    BindTextVisualProperties(Properties(), m_textVisual, true);
    for (const char* property : {"checked", "menu_select"})
        Properties().BindBoolMethods(property, this, &cGameMenuItem::IsChecked, &cGameMenuItem::SetChecked);
}

cGameMenuItem::~cGameMenuItem() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameMenuItem::Create(const std::string& name, cGameObject* parent) {
    return new cGameMenuItem(name, parent);
}

void cGameMenuItem::OnCreated() {
    m_selection = FindChild("selection");
    // For an item named "easy" this looks for "easy_selection" beside it.
    if (!m_selection && GetParent())
        m_selection = GetParent()->FindChild(GetName() + "_selection");
    // The item may have been checked before its selection was known, so the visibility is brought
    // up to date here.
    if (m_selection)
        m_selection->SetVisible(m_checked);
}

void cGameMenuItem::SetChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    // Only checking spreads to the siblings; a menu item that receives "false" does not write
    // back, so the calls end there.
    if (checked)
        SetOnSiblings(this, "menu_select", "false");
    if (m_selection)
        m_selection->SetVisible(m_checked);
}

bool cGameMenuItem::OnInput() {
    if (!cInputManager::InstanceIfCreated())
        return false;
    m_hover = pointer::HitsLocalBox(*this);
    if (m_hover && pointer::LeftReleased()) {
        // Comes before the event, so that click handlers see the new state.
        SetChecked(true);
        FireEventById(m_onClickId);
    }
    return false;
}

void cGameMenuItem::Update(float dt) {
    cGameObject::Update(dt);
    const cSceneManager* manager = cSceneManager::Existing();
    if (manager && manager->GetDebugBounds())
        SetDebugMode(2);
    else if (GetDebugMode() != 0)
        SetDebugMode(0);
}
