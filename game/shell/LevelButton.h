#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/ModelVisual.h"
#include "engine/sound/SoundResource.h"

// "level_button": a location on the levels map. Its model's texture is a
// 4 x 2 atlas of looks, chosen by the texture offset:
//
//   state      not passed    passed
//   normal     (0.00, 0.0)   (0.75, 0.0)
//   hover      (0.25, 0.0)   (0.25, 0.5)
//   pressed    (0.50, 0.0)   (0.50, 0.5)
//   disabled   (0.00, 0.5)   (0.00, 0.5)
//
// Pressed wins over hover. The pointer is over the button while the pick
// ray crosses its local box. A press over it plays the click sound and
// fires "on_mouse_down"; a release fires "on_click" (and ends the frame's
// input pass) only when the pointer is over the button and the press began
// there; every release fires "on_mouse_up".
//
// Properties: "click_snd" (the click sound's name, "button_click" at
// first) and "passed" ("1" or "true"; any other text is false).
class cLevelButton : public cGameObject {
public:
    static constexpr const char* kTypeName = "level_button";
    static constexpr const char* kClickSound = "button_click";

    cLevelButton(const std::string& name, cGameObject* parent);
    ~cLevelButton() override;

    static cGameObject* Create(const std::string& name, cGameObject* parent);

    const char* GetTypeName() const override { return kTypeName; }
    void OnCreated() override;
    bool OnInput() override;
    void OnEnableChanged() override;

    bool IsHover() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }
    bool IsPassed() const { return m_passed; }
    void SetPassed(bool passed);
    // The atlas cell of the current state.
    void GetLook(float& u, float& v) const;
    cModelVisual& GetModelVisual() { return m_modelVisual; }

private:
    void UpdateLook();
    bool Release();

    cModelVisual m_modelVisual;
    cSoundHandle m_clickSound;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_armed = false;
    bool m_passed = false;
};
