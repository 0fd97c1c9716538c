#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/TextVisual.h"

// The "menu_item" object: a line of text in a menu whose siblings form a
// group. A release of the left mouse button over it checks it (unchecking
// the other items through their "menu_select") and fires "on_click", also
// when it was checked already; wherever the press happened does not
// matter. While checked its selection object shows: its child named
// "selection", else its parent's child named after it with "_selection".
//
// Properties: "checked" and "menu_select" (the same bool), and the text
// properties of the "text" object (write only).
class cGameMenuItem : public cGameObject {
public:
    static constexpr const char* kOnClick = "on_click";

    cGameMenuItem(const std::string& name, cGameObject* parent);
    ~cGameMenuItem() override;

    bool IsChecked() const { return m_checked; }
    // Stores a change and shows or hides the selection; no event.
    void SetChecked(bool checked);
    bool IsHovered() const { return m_hover; }
    cGameObject* GetSelection() const { return m_selection; }

    void OnCreated() override;
    bool OnInput() override;
    // The base update; the outline of its box shows while the scene's debug
    // bounds are on.
    void Update(float dt) override;
    const char* GetTypeName() const override { return "menu_item"; }

    cTextVisual& GetTextVisual() { return m_textVisual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    int m_onClickId;
    cTextVisual m_textVisual;
    cGameObject* m_selection = nullptr;
    bool m_hover = false;
    bool m_checked = false;
};
