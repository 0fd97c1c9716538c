#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/ModelVisual.h"

// What check boxes and radio buttons share: a model whose texture shows
// one of eight looks (checked or not; disabled, pushed, hovered or normal)
// by its texture offset, a press and release of the left mouse button over
// the object's box, and "on_click" fired when the checked state changes.
// A press that is dragged off the object and released elsewhere does nothing.
class cGameCheckControl : public cGameObject {
public:
    static constexpr const char* kOnClick = "on_click";

    cGameCheckControl(const std::string& name, cGameObject* parent);
    ~cGameCheckControl() override;

    // The looks, in the order the first that holds wins.
    enum eLook { kLookDisabled, kLookPushed, kLookHovered, kLookNormal, kLookCount };
    // The texture offset that shows a look: the model shows one cell of a
    // 4 x 2 atlas, and each look is a quarter of the texture across and a
    // half down from the first.
    static void GetLookOffset(bool checked, int look, float& u, float& v);

    bool IsChecked() const { return m_checked; }
    virtual void SetChecked(bool checked) = 0;
    bool IsHovered() const { return m_hover; }
    bool IsPushed() const { return m_pushed; }
    // Sets the model's texture offset for the current look.
    void UpdateView();

    // The left mouse button over the box; answers false.
    bool OnInput() override;
    void OnEnableChanged() override { UpdateView(); }

    cModelVisual& GetModelVisual() { return m_modelVisual; }

protected:
    // Whether a press may push it (a checked radio button may not).
    virtual bool TakesPress() const { return true; }
    // A release over the pushed object.
    virtual void OnRelease() = 0;
    void StoreChecked(bool checked) { m_checked = checked; }
    void FireClick() { FireEventById(m_onClickId); }

private:
    int m_onClickId;
    cModelVisual m_modelVisual;
    bool m_hover = false;
    bool m_pushed = false;
    bool m_checked = false;
};

// The "checkbox" object: each click toggles "checked".
class cGameCheckbox : public cGameCheckControl {
public:
    cGameCheckbox(const std::string& name, cGameObject* parent);
    const char* GetTypeName() const override { return "checkbox"; }
    // Stores a change, shows it and fires on_click.
    void SetChecked(bool checked) override;

    static cGameObject* Create(const std::string& name, cGameObject* parent);

protected:
    void OnRelease() override;
};

// The "radio" object: one checked among its siblings. Checking it sets
// "radio" to "false" on every other child of its parent, so the radio
// buttons among them uncheck themselves and fire their own on_click.
// "checked" and "radio" are the same value.
class cGameRadio : public cGameCheckControl {
public:
    cGameRadio(const std::string& name, cGameObject* parent);
    const char* GetTypeName() const override { return "radio"; }
    void SetChecked(bool checked) override;

    static cGameObject* Create(const std::string& name, cGameObject* parent);

protected:
    bool TakesPress() const override { return !IsChecked(); }
    void OnRelease() override { SetChecked(true); }
};

// Sets the property to the value on every child of the object's parent but the object.
void SetOnSiblings(cGameObject* object, const std::string& property, const std::string& value);
