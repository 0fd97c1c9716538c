#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/ModelVisual.h"

// "flash": a model that shows for a moment ("visible_time" seconds) after
// hidden phases of random length between "random_min" and "random_max"
// seconds; the first update starts a hidden phase. With "manual" set it
// stays hidden until "show_model" is written, which shows it for
// "visible_time". Hidden means the object's own alpha is 0.
class cGameFlash : public cGameObject {
public:
    cGameFlash(const std::string& name, cGameObject* parent);
    ~cGameFlash() override;

    const char* GetTypeName() const override { return "flash"; }
    void Update(float dt) override;
    // Shows the model now for visible_time.
    void ShowModel();

    bool IsShown() const { return m_shown; }
    float GetTimer() const { return m_timer; }
    cModelVisual& GetModelVisual() { return m_modelVisual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    void SetShown(bool shown);

    cModelVisual m_modelVisual;
    float m_timer = 0.0f;
    float m_visibleTime = 0.3f;
    float m_randomMin = 5.0f;
    float m_randomMax = 10.0f;
    bool m_shown = true;
    bool m_manual = false;
};
