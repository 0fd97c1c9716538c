#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/ModelVisual.h"
#include "engine/sound/SoundResource.h"

// The clickable scene objects. The base owns the pointer logic: the pointer
// entering and leaving the button's own hit model (its children are not
// tested), a press over it, and a click when the left button is released
// while the pointer is, or was at the start of that frame, over it after a
// press that began over it. Leaving clears the pressed look but keeps the
// press armed, so coming back and releasing still clicks; any release
// disarms. Each type decides only how a state looks (UpdateView) and what a
// click does besides firing "on_click" (OnClick).
//
// Events: "on_mouse_over" and "on_mouse_out" as the pointer enters and
// leaves, "on_mouse_down" on a press over the button, "on_click" on a
// click, and "on_mouse_up" on every release while the button takes input,
// pressed or not. A click also ends the frame's input pass.
//
// Properties: "click_snd" and "select_snd" (sound names, write only; the
// click sound plays when a press begins, the select sound when the pointer
// enters), "check_model" (stored only) and "variants" (plain text, read once
// at the first update while visible: buttons that come in several design
// variants report their first showing and their clicks to analytics).
class cGameButtonBase : public cGameObject {
public:
    static constexpr const char* kClickSound = "button_click";
    static constexpr const char* kSelectSound = "button_select";
    // Analytics events of buttons with several variants.
    static constexpr int kReportClicked = 2000000;
    static constexpr int kReportShown = 2000001;

    cGameButtonBase(const std::string& name, cGameObject* parent);
    ~cGameButtonBase() override;

    // The pointer logic; true only in the frame of a click. A button that
    // has faded out (inherited alpha at or below kInvisibleAlpha) is a plain
    // object to the pointer.
    bool OnInput() override;
    // Disabling clears hover, pressed and armed; the look follows either way.
    void OnEnableChanged() override;
    // The debug-bounds switch, and the first showing: "variants" is read,
    // reported and the look set.
    void Update(float dt) override;

    // Fires "on_click".
    virtual void OnClick();
    // Shows the current state.
    virtual void UpdateView() = 0;

    bool IsHover() const { return m_hover; }
    bool IsPushed() const { return m_pushed; }
    bool IsArmed() const { return m_armed; }
    int GetVariants() const { return m_variants; }
    int GetVariant() const { return m_variant; }
    bool GetCheckModel() const { return m_checkModel; }
    const cSoundHandle& GetClickSound() const { return m_clickSound; }
    const cSoundHandle& GetSelectSound() const { return m_selectSound; }

    // Buttons with more than one variant report the object's name, "_" and
    // the variant shown: as a click or as the first showing.
    void ReportVariant(bool clicked);

protected:
    void SetSelectSound(const std::string& name) { m_selectSound.SetByName(name); }

private:
    void Press();
    bool Release(bool wasHover);

    int m_variants = 1;
    int m_variant = 0;
    bool m_hover = false;
    bool m_pushed = false;
    bool m_armed = false;
    bool m_variantsRead = false;
    bool m_checkModel = false;
    cSoundHandle m_clickSound;
    cSoundHandle m_selectSound;
};

// "button": one model whose texture holds the states as cells of an atlas.
// One variant: 2 x 2 cells, normal top left, hover top right, pushed bottom
// left, disabled bottom right. Several variants: one row per variant,
// normal left and hover right.
class cGameButton : public cGameButtonBase {
public:
    cGameButton(const std::string& name, cGameObject* parent);
    ~cGameButton() override;

    const char* GetTypeName() const override { return "button"; }
    void UpdateView() override;
    cModelVisual& GetModelVisual() { return m_modelVisual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cModelVisual m_modelVisual;
};

// "api_button": a button whose name asks the framework for an action before
// "on_click": "subscribe", "more_games" (opens link 0 and hides its "mark"
// child), "rate" (the rating prompt; the button hides once the player turns
// prompts off for good) and "invite_friend" (reports when its "text_id"
// names a text).
class cGameApiButton : public cGameButton {
public:
    static constexpr int kReportMoreGames = 1000010;
    static constexpr int kReportSubscribe = 1000011;
    static constexpr int kReportInvite = 1000033;
    static constexpr int kMoreGamesLink = 0;

    cGameApiButton(const std::string& name, cGameObject* parent);
    ~cGameApiButton() override;

    const char* GetTypeName() const override { return "api_button"; }
    void OnClick() override;

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    class cRatePromptDone;
    void OnRatePromptDone();

    // Shared with the rating prompt, which may answer after the button is gone.
    cRatePromptDone* m_rateDone = nullptr;
    cDelegatePtr m_rateDoneShare;
};

// "anim_button": shows its state by clips and motions of its subtree named
// "normal", "mouse_over", "pushed" and "disabled" (with "_" and the variant
// counted from 1 when there are several variants).
class cGameAnimButton : public cGameButtonBase {
public:
    cGameAnimButton(const std::string& name, cGameObject* parent);
    ~cGameAnimButton() override;

    const char* GetTypeName() const override { return "anim_button"; }
    void UpdateView() override;
    // The state's clip name for the current state.
    std::string StateName() const;

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cModelVisual m_modelVisual;
};
