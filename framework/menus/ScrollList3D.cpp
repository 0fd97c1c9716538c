/*
 * Moves a row of items by changing the translation of their scroll parent. OnInput turns a press
 * into a drag and its release into Snap, which picks an item and starts an animation; ScrollTo
 * does so for the arrow keys and other callers. Update then carries the animation to its target
 * and reports the rest through OnScrollSettled. Press and animation exclude each other: no press
 * or key step starts while the row animates, and ScrollTo is refused during either.
 */
#include "framework/menus/ScrollList3D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/input/InputManager.h"
#include "engine/scene/SceneManager.h"
#include "platform/window/InputKeys.h"

namespace {

bool LeftButtonWentDown(const cInputManager* input) {
    return input && input->MouseButtons().IsPressed(cInputManager::kMouseLeft);
}

} // namespace

cScrollList3D::cScrollList3D(const std::string& name, cGameObject* parent) : cGameForm(name, parent) {}

cScrollList3D::~cScrollList3D() = default;

// The axis works as a mask: with (1, 0, 0) a movement of (30, 12, 0) becomes (30, 0, 0).
cVector3 cScrollList3D::AlongAxis(const cVector3& v) const {
    return {v.x * m_axis.x, v.y * m_axis.y, v.z * m_axis.z};
}

cVector3 cScrollList3D::ItemPosition(int index) const {
    return m_items[static_cast<size_t>(index)]->GetTransform().GetLocalMatrix().GetTranslation();
}

cVector3 cScrollList3D::ParentTranslation() const {
    return m_pScrollParent->GetTransform().GetLocalMatrix().GetTranslation();
}

void cScrollList3D::SetParentTranslation(const cVector3& t) {
    cTransform& transform = m_pScrollParent->GetTransform();
    cMatrix& local = transform.LocalMatrix();
    local.m41 = t.x;
    local.m42 = t.y;
    local.m43 = t.z;
    transform.SetWorldDirty();
}

cVector3 cScrollList3D::PointerPosition() const { return cSceneManager::Instance()->GetPickRay().origin; }

bool cScrollList3D::OnInput() {
    if (!m_pScrollParent)
        return cGameForm::OnInput();
    const cInputManager* input = cInputManager::InstanceIfCreated();
    if (!m_bPressed && LeftButtonWentDown(input)) {
        m_samples.clear();
        // A press during an animation is swallowed: the animation runs out.
        if (m_bAnimating)
            return true;
        OnPressStarted(PointerPosition());
    }
    if (!m_bAnimating && input) {
        if (!m_bPressed)
            OnArrowKeys();
        else
            OnPressedFrame(PointerPosition());
    }
    return cGameForm::OnInput();
}

void cScrollList3D::OnPressStarted(const cVector3& pointer) {
    m_bDragging = false;
    m_pointer = m_pressPos = m_lastPos = pointer;
    m_bPressed = true;
}

void cScrollList3D::OnArrowKeys() {
    const cKeyStateBuffer& keys = cInputManager::Instance()->Keyboard();
    if (keys.IsPressed(kKeyRight))
        ScrollTo(m_current + 1, m_snapDuration);
    if (keys.IsPressed(kKeyLeft))
        ScrollTo(m_current - 1, m_snapDuration);
}

void cScrollList3D::OnPressedFrame(const cVector3& p) {
    if (!m_bDragging) {
        const cVector3 d = AlongAxis(p - m_pressPos);
        const bool moved = p.x != m_pressPos.x || p.y != m_pressPos.y;
        if (d.x * d.x + d.y * d.y >= m_dragThreshold * m_dragThreshold && moved) {
            // What was covered before the threshold goes into the first
            // sample, not into the row: the row does not jump.
            m_bDragging = true;
            m_pointer = p;
            AddSample();
            m_pressPos = m_lastPos = p;
        }
    }
    const cKeyStateBuffer& mouse = cInputManager::Instance()->MouseButtons();
    if (mouse.IsDown(cInputManager::kMouseLeft)) {
        if (m_bDragging)
            m_pointer = p;
        // The sample has to come before ApplyDrag, which moves m_lastPos up to the pointer and
        // would leave a displacement of zero.
        AddSample();
        ApplyDrag();
    } else if (mouse.IsReleased(cInputManager::kMouseLeft)) {
        Release();
    }
}

void cScrollList3D::AddSample() {
    m_samples.push_back({AlongAxis(PointerPosition() - m_lastPos), m_clock});
    if (m_samples.size() > kMaxSamples)
        m_samples.pop_front();
}

cVector3 cScrollList3D::GetRecentMotion(float window) const {
    cVector3 motion;
    if (m_samples.empty())
        return motion;
    // Time counts back from the newest sample. A pointer held still in a drag keeps adding zero
    // samples, so once it has rested for longer than the window the earlier movement drops out and
    // the release is no flick.
    const double newest = m_samples.back().time;
    for (auto it = m_samples.rbegin(); it != m_samples.rend() && newest - it->time <= window; ++it)
        motion += it->displacement;
    return motion;
}

void cScrollList3D::ApplyDrag() {
    if (!m_bPressed || !m_bDragging)
        return;
    SetParentTranslation(ParentTranslation() + AlongAxis(m_pointer - m_lastPos));
    m_lastPos = m_pointer;
}

void cScrollList3D::Release() {
    if (m_bAnimating || !m_bPressed)
        return;
    if (m_bDragging)
        Snap();
    m_bPressed = false;
    m_bDragging = false;
}

void cScrollList3D::Snap() {
    AddSample();
    const cVector3 motion = GetRecentMotion(kFlickWindow);
    const float flickSpeed = m_dragThreshold * 0.5f;
    // With the threshold of 20, a movement of 10 units within the window counts as a flick.
    const bool flick = Vec3LengthSq(motion) >= flickSpeed * flickSpeed;
    // m_pressPos was reset when the drag began, so this is how far the row has moved with the
    // pointer; below 0.01 units there is nothing to settle.
    const cVector3 drag = AlongAxis(m_pointer - m_pressPos);
    if (Vec3LengthSq(drag) < 0.0001f)
        return;
    const int last = static_cast<int>(m_items.size()) - 1;
    int target = 0;
    if (flick) {
        // Dragging leftwards brings the next item, rightwards the previous.
        const int direction = m_axis.y * motion.y - m_axis.x * motion.x < 0.0f ? -1 : 1;
        // A motion of x = -12 gives direction 1, the next item. At either end the clamp keeps the
        // current item, and with no items the upper bound is raised from -1 to 0.
        target = std::clamp(m_current + direction, 0, std::max(last, 0));
    } else {
        target = NearestIndex(drag);
    }
    const cVector3 present = ParentTranslation();
    if (target == m_current) {
        // Back to where the row stood when the drag began, slowing down.
        StartAnimation(present - drag, m_snapDuration * 0.5f, 1);
        return;
    }
    const cVector3 offset = AlongAxis(ItemPosition(m_current) - ItemPosition(target));
    SetCurrent(target);
    const float offsetLength = Vec3Length(offset);
    // The time shrinks with the distance left: for items 400 apart and a drag of -100 towards the
    // next one, share is 0.75 and the row travels the last 300 units in 0.225 seconds.
    const float share = offsetLength > 0.0f ? (offsetLength - Vec3Length(drag)) / offsetLength : 0.0f;
    StartAnimation(present + offset - drag, m_snapDuration * std::fabs(share), 0);
}

void cScrollList3D::StartAnimation(const cVector3& target, float duration, int easeMode) {
    m_easeMode = easeMode;
    m_animStart = ParentTranslation();
    m_animTarget = target;
    m_remaining = m_duration = duration;
    m_bAnimating = true;
}

int cScrollList3D::NearestIndex(const cVector3& dragOffset) const {
    if (m_items.empty())
        return 0;
    // Dragging the row by -250 puts slot 250 to the right of the current item, so with items 400
    // apart the next one wins (150 against 250). A tie keeps the lower index.
    const cVector3 slot = ItemPosition(m_current) - dragOffset;
    float best = FLT_MAX;
    int bestIndex = 0;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        if (!m_items[static_cast<size_t>(i)])
            continue;
        const float distance = Vec3LengthSq(ItemPosition(i) - slot);
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    return std::clamp(bestIndex, 0, static_cast<int>(m_items.size()) - 1);
}

bool cScrollList3D::IsItem(int index) const {
    return index >= 0 && index < static_cast<int>(m_items.size()) && m_items[static_cast<size_t>(index)];
}

void cScrollList3D::ScrollTo(int index, float duration) {
    if (index == m_current || m_bPressed || m_bAnimating || !IsItem(index) || !IsItem(m_current) ||
        !m_pScrollParent)
        return;
    const cVector3 offset = AlongAxis(ItemPosition(m_current) - ItemPosition(index));
    if (duration > 0.0f) {
        StartAnimation(ParentTranslation() + offset, duration, 0);
        SetCurrent(index);
        return;
    }
    SetParentTranslation(ParentTranslation() + offset);
    SetCurrent(index);
    OnScrollSettled();
}

void cScrollList3D::SetCurrent(int index) {
    if (index == m_current)
        return;
    m_current = index;
    OnCurrentChanged();
}

void cScrollList3D::Update(float dt) {
    cGameForm::Update(dt);
    m_clock += dt;
    if (!m_pScrollParent || !m_bAnimating)
        return;
    float step = dt;
    // Mode 1 slows the countdown as it runs out: with half the time left a step counts half. The
    // floor of 0.05 makes it finish, where a pure proportion would only creep towards zero.
    if (m_easeMode == 1 && m_duration > 0.0f)
        step = dt * std::max(m_remaining / m_duration, 0.05f);
    m_remaining -= step;
    if (m_remaining > 0.0f) {
        SetParentTranslation(m_animStart + (m_animTarget - m_animStart) * (1.0f - m_remaining / m_duration));
        return;
    }
    // Set exactly, since the last step may run past the end. The flag is cleared before the
    // callback so that a ScrollTo made from it is not refused as animating.
    SetParentTranslation(m_animTarget);
    m_bAnimating = false;
    OnScrollSettled();
}

void cScrollList3D::OnEnableChanged() {
    cGameForm::OnEnableChanged();
    // Ends the press of a list disabled in mid-drag and lets the row snap; otherwise m_bPressed
    // could stay set and ScrollTo would be refused.
    if (!IsEnabled() && !m_bAnimating && m_bPressed)
        Release();
}

void cScrollList3D::Show() {
    cGameForm::Show();
    // A list just shown counts as at rest, so overrides of OnScrollSettled run without any
    // scrolling.
    OnScrollSettled();
}

void cScrollList3D::OnScrollSettled() {}
void cScrollList3D::OnCurrentChanged() {}
