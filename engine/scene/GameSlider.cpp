/*
 * Turns an integer range into a draggable button and a fill animation. Property writes and drags
 * both end in SetValue, which clamps the value, has Place move the button and the fill, and fires
 * the change event. OnCreated finds the child parts and measures the track; until it has run,
 * values are stored but not placed. OnInput goes the other way, from pointer position to value
 * through ValueAt.
 */
#include "engine/scene/GameSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/NameRegistry.h"
#include "engine/input/InputManager.h"

cGameSlider::cGameSlider(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_onChangeId(cNameRegistry::Instance()->GetId(kOnChange)), m_modelVisual(false) {
    SetVisual(&m_modelVisual);
    cPropertyStore& properties = Properties();
    properties.BindBool("vertical", &m_vertical);
    properties.BindFunctionProperty("min", [this](const std::string& v) { SetMin(TextToInt(v)); });
    properties.BindFunctionProperty("max", [this](const std::string& v) { SetMax(TextToInt(v)); });
    properties.BindIntMethods("cur", this, &cGameSlider::GetValue, &cGameSlider::SetValue);
}

cGameSlider::~cGameSlider() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameSlider::Create(const std::string& name, cGameObject* parent) {
    return new cGameSlider(name, parent);
}

void cGameSlider::SetMin(int value) {
    m_min = value;
    // Clamps the current value to the new limit: with a value of 5, a minimum of 20 raises it to
    // 20. The change event fires even if the value stays the same.
    SetValue(m_cur);
}

void cGameSlider::SetMax(int value) {
    m_max = value;
    SetValue(m_cur);
}

double cGameSlider::Fraction() const {
    if (m_max <= m_min)
        return 0.0;
    // Computed in double because the difference of two ints can overflow.
    return (static_cast<double>(m_cur) - m_min) / (static_cast<double>(m_max) - m_min);
}

void cGameSlider::SetValue(int value) {
    // The minimum is applied last, so it wins while the limits are crossed, as when "min" is set
    // before "max".
    m_cur = std::max(std::min(value, m_max), m_min);
    Place();
    // A handler that sets the value again still changes and places it, but fires no nested event.
    if (!m_notifying) {
        m_notifying = true;
        FireEventById(m_onChangeId);
        m_notifying = false;
    }
}

void cGameSlider::Place() {
    // Before the slider is created its children are not known; the value
    // is placed once they are.
    if (!m_created)
        return;
    const float d = static_cast<float>(Fraction());
    const cVector3 offset = m_vertical ? cVector3(0.0f, -(d * m_travel.y), 0.0f) : cVector3(d * m_travel.x, 0.0f, 0.0f);
    if (m_button) {
        // Only the difference from the last offset is applied, which keeps the button's own
        // starting position. With a travel of 200, going from 25% to 50% moves it by 100 - 50 =
        // 50.
        const cVector3 step = offset - m_offset;
        cTransform& transform = m_button->GetTransform();
        transform.SetLocalMatrix(transform.GetLocalMatrix() * MatrixTranslation(step.x, step.y, step.z));
        m_offset = offset;
    }
    Motion().SeekMotion(kFill, d);
    Animator().SetClipTimeNormalizedFor(kFill, d);
}

void cGameSlider::OnCreated() {
    LoadMaterials();
    m_button = FindChildByProperty("object", "button");
    m_tracker = FindChildByProperty("object", "tracker");
    if (m_tracker) {
        m_range = m_tracker->GetTransform().GetLocalBox();
    } else {
        LOG_MSG("cGameSlider: Tracker object not found, check the model\n");
        m_range = GetTransform().GetLocalBox();
    }
    cBoundBox b = m_range;
    if (m_button)
        b = m_button->GetTransform().GetLocalBox();
    else
        LOG_MSG("cGameSlider: Button object not found, check the model\n");
    m_start = m_range.min + b.max;
    m_travel = m_range.max - m_range.min;
    m_travel.x -= (b.max.x - b.min.x) * 0.5f;
    m_travel.y -= (b.max.y - b.min.y) * 0.5f;

    // Both fill animations are started and halted at once; from then on Place sets their position
    // from the value.
    Motion().Play(kFill);
    Motion().StopMotion(kFill);
    Animator().PlayClip(kFill);
    Animator().PauseClip(kFill);
    // Set before the call to Place, which returns at once without it.
    m_created = true;
    Place();
}

int cGameSlider::ValueAt(const cVector3& point) const {
    const double travel = m_vertical ? m_travel.y : m_travel.x;
    // No travel (or a broken box): the slider keeps its minimum.
    if (!(travel > 0.0))
        return m_min;
    const double along = std::clamp(static_cast<double>(m_vertical ? point.y - m_start.y : point.x - m_start.x), 0.0,
                                    travel);
    const double range = static_cast<double>(m_max) - m_min;
    // A vertical slider has its minimum at the top, so the share is reversed.
    const double share = m_vertical ? (1.0 - along / travel) * range : along * range / travel;
    // Fractions are dropped: 95 along a travel of 190 in a range of 0 to 10 gives 5, and 94 gives
    // 4. The clamp comes before the cast, which is undefined for values outside int.
    return static_cast<int>(std::clamp(m_min + std::trunc(share), double(INT32_MIN), double(INT32_MAX)));
}

bool cGameSlider::OnInput() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    if (!input)
        return false;
    const cKeyStateBuffer& mouse = input->MouseButtons();
    if (m_dragging && mouse.IsDown(cInputManager::kMouseLeft)) {
        const int value = ValueAt(GetLocalPickRay().origin);
        // SetValue fires the event on each call, so a pointer held still must not reach it.
        if (value != m_cur)
            SetValue(value);
        return false;
    }
    const bool dragging = m_button && mouse.IsPressed(cInputManager::kMouseLeft) &&
                          m_button->GetTransform().GetLocalBox().IntersectsSegment(m_button->GetLocalPickRay());
    if (dragging != m_dragging) {
        m_dragging = dragging;
        // The whole drag goes to the slider, wherever the pointer is.
        SetModal(dragging);
    }
    return false;
}
