#pragma once
#include <cstdint>
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ModelVisual.h"

// The "slider" object: an integer between a minimum and a maximum, set by
// dragging its button child along its tracker child (the children whose
// "object" property is "button" and "tracker"). The button is moved from
// where its model put it (the minimum) by the value's share of the travel,
// to the right, or down when "vertical"; the subtree's "fill" clip and
// motion follow the same share. While the button is held the slider is
// modal, so a drag that leaves it keeps changing the value.
//
// Properties: "vertical" (bool), "min" and "max" (write only; the value is
// clamped again at once), "cur" (the value). Values set before the slider
// is created are kept and placed once it finds its children. A slider
// without a button cannot be dragged; its value still changes and fires
// "on_change".
class cGameSlider : public cGameObject {
public:
    static constexpr const char* kOnChange = "on_change";
    static constexpr const char* kFill = "fill";

    cGameSlider(const std::string& name, cGameObject* parent);
    ~cGameSlider() override;

    // Clamps the value to [min, max], moves the button and the "fill"
    // animation to it and fires on_change (not from inside its own handler).
    void SetValue(int value);
    int GetValue() const { return m_cur; }
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    bool IsVertical() const { return m_vertical; }
    bool IsDragging() const { return m_dragging; }
    const cVector3& GetStart() const { return m_start; }
    const cVector3& GetTravel() const { return m_travel; }
    const cVector3& GetOffset() const { return m_offset; }
    cGameObject* GetButton() const { return m_button; }
    cGameObject* GetTracker() const { return m_tracker; }

    void OnCreated() override;
    // Drags with the left mouse button; answers false.
    bool OnInput() override;
    const char* GetTypeName() const override { return "slider"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    void SetMin(int value);
    void SetMax(int value);
    // The value's share of the range, 0..1 (0 for an empty range).
    double Fraction() const;
    // Moves the button and the "fill" animation to the current value.
    void Place();
    int ValueAt(const cVector3& point) const;

    int m_onChangeId;
    cModelVisual m_modelVisual;
    cGameObject* m_tracker = nullptr;
    cGameObject* m_button = nullptr;
    cVector3 m_start;
    cVector3 m_travel;
    cVector3 m_offset;
    bool m_notifying = false;
    int32_t m_cur = 0;
    int32_t m_min = 0;
    int32_t m_max = 100;
    cBoundBox m_range;
    bool m_vertical = false;
    bool m_dragging = false;
    bool m_created = false;
};
