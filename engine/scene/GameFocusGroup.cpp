/*
 * Moves a focus among the group's direct children and clicks the focused one. OnInput turns keys
 * or the stick into a step, through the list or towards a screen direction, and then checks the
 * accept key. Both kinds of step go through SetFocus, which plays the clips and calls the
 * on_set_focus handler. Update runs the stick's repeat timer and brings a pushed child back to its
 * focused look. The focused pointer is not owned and can go stale, so it is read through
 * GetFocused.
 */
#include "engine/scene/GameFocusGroup.h"

#include <cmath>

#include "engine/input/InputManager.h"

namespace {

constexpr const char* kNormal = "normal";
constexpr const char* kFocused = "focused";
constexpr const char* kPushed = "pushed";

} // namespace

cGameFocusGroup::cGameFocusGroup(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent) {
    cPropertyStore& properties = Properties();
    properties.BindBool("loop", &m_loop);
    properties.BindFunctionProperty("vertical", [this](const std::string& v) {
        bool vertical = false;
        ParseBool(v, vertical);
        SetVertical(vertical);
    });
    properties.BindBool("free_control", &m_freeControl);
    properties.BindFloatProperty("max_dist", &m_maxDist);
    properties.BindFunctionProperty("focus", [this](const std::string& v) { SetFocusByName(v); });
}

cGameFocusGroup::~cGameFocusGroup() = default;

cGameObject* cGameFocusGroup::Create(const std::string& name, cGameObject* parent) {
    return new cGameFocusGroup(name, parent);
}

// Sets the whole key layout at once: the stick is tested against the same two key codes, so it
// changes axis along with the arrows.
void cGameFocusGroup::SetVertical(bool vertical) {
    m_stickNavigation = true;
    m_acceptKey = kEnterCode;
    m_previousKey = vertical ? kKeyUp : kKeyLeft;
    m_nextKey = vertical ? kKeyDown : kKeyRight;
}

void cGameFocusGroup::SetFocusByName(const std::string& name) {
    // The name is kept even when no such child exists yet, so that OnCreated can look it up again.
    m_focusName = name;
    SetFocus(FindChild(name));
}

void cGameFocusGroup::Play(cGameObject* object, const char* name) {
    object->Animator().PlayClip(name);
    object->Motion().Play(name);
}

// Focus.

cGameObject* cGameFocusGroup::GetFocused() {
    // A focused child that has gone (deleted, or moved elsewhere) is forgotten.
    if (m_focused && GetChildren().find(m_focused) == GetChildren().size())
        m_focused = nullptr;
    return m_focused;
}

bool cGameFocusGroup::IsFocusable(const cGameObject* child) const {
    if (!child || child->GetParent() != this || !child->IsVisible() || !child->IsEnabled())
        return false;
    // Only the exact text "true" opts a child out. The cast is needed because the property store
    // is reached through a non-const method.
    return const_cast<cGameObject*>(child)->Properties().GetString("not_focused") != "true";
}

// What a refusal does depends on the child: null drops the focus without playing anything, the
// focused child loses it when it can no longer hold it, and any other unfocusable child leaves the
// focus where it was.
bool cGameFocusGroup::SetFocus(cGameObject* child) {
    cGameObject* focused = GetFocused();
    if (!IsFocusable(child)) {
        if (child && child == focused) {
            Play(child, kNormal);
            m_focused = nullptr;
        }
        if (!child)
            m_focused = nullptr;
        return false;
    }
    // The old child returns to normal first, so focusing the same child again still ends on its
    // focused clip.
    if (focused)
        Play(focused, kNormal);
    m_focused = child;
    // A disabled group stores the focus without showing it; OnEnableChanged plays the clip once
    // the group is enabled.
    if (IsEnabled())
        Play(child, kFocused);
    // The group's own handler, told which child has the focus now.
    if (cDelegatePtr handler = GetEventHandler(kOnSetFocus))
        handler->Invoke(reinterpret_cast<intptr_t>(child));
    return true;
}

void cGameFocusGroup::FocusNext() {
    const cChildList& children = GetChildren();
    cGameObject* focused = GetFocused();
    // Without a focus the index is the list's size, so the first loop does nothing and the last
    // one starts at the front, even with loop off.
    const size_t at = focused ? children.find(focused) : children.size();
    // Handlers of on_set_focus may change the list: every step reads it afresh.
    for (size_t i = at + 1; i < children.size(); ++i)
        if (SetFocus(children[i]))
            return;
    if (!m_loop && GetFocused())
        return;
    for (size_t i = 0; i < children.size(); ++i)
        if (SetFocus(children[i]))
            return;
}

void cGameFocusGroup::FocusPrev() {
    const cChildList& children = GetChildren();
    cGameObject* focused = GetFocused();
    const size_t at = focused ? children.find(focused) : children.size();
    // Counts down without wrapping the unsigned index: from 2 it tries 1, then 0. Without a focus
    // it starts at the last child.
    for (size_t i = at; i-- > 0;)
        if (i < children.size() && SetFocus(children[i]))
            return;
    if (!m_loop && GetFocused())
        return;
    for (size_t i = children.size(); i-- > 0;)
        if (i < children.size() && SetFocus(children[i]))
            return;
}

// The axis with the larger plain distance decides the direction, and a tie counts as vertical. The
// doubling only affects the offset used for ranking. From a centre at (100, 100) to one at (70,
// 90) the difference is (30, 10), so the candidate lies left; when left was asked, the offset
// becomes (30, 20), a length of about 36.
int cGameFocusGroup::ClassifyDirection(const cBoundBox& current, const cBoundBox& candidate, cVector3& offset,
                                       int direction) {
    const cVector3 d = current.Center() - candidate.Center();
    offset = cVector3(d.x, d.y, 0.0f);
    if (direction == kUp || direction == kDown)
        offset.x *= 2.0f;
    if (direction == kLeft || direction == kRight)
        offset.y *= 2.0f;
    if (std::fabs(d.y) < std::fabs(d.x))
        return d.x > 0.0f ? kLeft : kRight;
    return d.y > 0.0f ? kDown : kUp;
}

bool cGameFocusGroup::MoveInDirection(int direction) {
    cGameObject* focused = GetFocused();
    if (!focused) {
        // With nothing focused, a move in whatever direction looks for the first focusable child.
        // The result is true regardless, so StepFree does not try a second direction.
        FocusNext();
        return true;
    }
    const cBoundBox current = focused->GetTransform().GetWorldBox();
    cGameObject* best = nullptr;
    // Starting at max_dist with a strict comparison leaves out a child at exactly that distance,
    // and among equally near children the first in the list wins.
    float bestDistance = m_maxDist;
    for (cGameObject* child : GetChildren()) {
        if (child == focused || !IsFocusable(child))
            continue;
        cVector3 offset;
        if (ClassifyDirection(current, child->GetTransform().GetWorldBox(), offset, direction) != direction)
            continue;
        const float distance = Vec3Length(offset);
        if (distance < bestDistance) {
            best = child;
            bestDistance = distance;
        }
    }
    return best && SetFocus(best);
}

// Any deflection counts; no dead zone is applied here. The pad's y is negative for up, opposite to
// the scene's y.
bool cGameFocusGroup::IsStickPressed(int key) {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    if (!input)
        return false;
    switch (key) {
    case kKeyLeft: return input->GetPadX(0) < 0.0f;
    case kKeyRight: return input->GetPadX(0) > 0.0f;
    case kKeyUp: return input->GetPadY(0) < 0.0f;
    case kKeyDown: return input->GetPadY(0) > 0.0f;
    default: return false;
    }
}

// Input.

bool cGameFocusGroup::OnInput() {
    // The step methods and Accept use Instance() without a null check and rely on this one.
    if (!cInputManager::InstanceIfCreated())
        return false;
    if (m_freeControl)
        StepFree();
    else
        StepInList();
    // Runs after the step, so Enter pressed in the same pass clicks the child that has just
    // received the focus.
    Accept();
    return false;
}

void cGameFocusGroup::StepInList() {
    const cInputManager* input = cInputManager::Instance();
    // Only the stick waits for the timer, but a key step restarts it too. With updates of 0.2 s
    // the timer goes 0.5, 0.3, 0.1, -0.1, so a held stick steps again after the third update.
    const bool stick = m_stickNavigation && m_repeatTimer < 0.0f;
    const bool previous = (stick && IsStickPressed(m_previousKey)) || input->IsCodePressed(m_previousKey);
    const bool next = (stick && IsStickPressed(m_nextKey)) || input->IsCodePressed(m_nextKey);
    if (previous) {
        m_repeatTimer = kRepeatSeconds;
        FocusPrev();
    } else if (next) {
        m_repeatTimer = kRepeatSeconds;
        FocusNext();
    }
}

void cGameFocusGroup::StepFree() {
    const cInputManager* input = cInputManager::Instance();
    const float x = input->GetPadX(0), y = input->GetPadY(0);
    const bool stick = m_repeatTimer < 0.0f;
    // The stronger axis wins, and an exact diagonal gives no stick step.
    const bool vertical = stick && std::fabs(x) < std::fabs(y);
    const bool horizontal = stick && std::fabs(y) < std::fabs(x);
    if (input->IsCodePressed(kKeyUp) || (vertical && y < 0.0f)) {
        m_repeatTimer = kRepeatSeconds;
        // Up and down fall back to left when no child can be focused that way; left and right have
        // no fallback.
        if (!MoveInDirection(kUp))
            MoveInDirection(kLeft);
    } else if (input->IsCodePressed(kKeyDown) || (vertical && y > 0.0f)) {
        m_repeatTimer = kRepeatSeconds;
        if (!MoveInDirection(kDown))
            MoveInDirection(kLeft);
    } else if (input->IsCodePressed(kKeyLeft) || (horizontal && x < 0.0f)) {
        m_repeatTimer = kRepeatSeconds;
        MoveInDirection(kLeft);
    } else if (input->IsCodePressed(kKeyRight) || (horizontal && x > 0.0f)) {
        m_repeatTimer = kRepeatSeconds;
        MoveInDirection(kRight);
    }
}

void cGameFocusGroup::Accept() {
    cGameObject* focused = GetFocused();
    if (!m_acceptEnabled || !focused || !focused->IsEnabled() ||
        !cInputManager::Instance()->IsCodePressed(m_acceptKey))
        return;
    m_pushedPending = true;
    Play(focused, kPushed);
    focused->FireEvent("on_click");
    // The click handler may have removed or disabled the child, or moved the focus, so it is read
    // again before use.
    focused = GetFocused();
    if (focused && !focused->IsEnabled())
        SetFocus(nullptr);
}

void cGameFocusGroup::Update(float dt) {
    cGameObject::Update(dt);
    m_repeatTimer -= dt;
    cGameObject* focused = GetFocused();
    // Waits until neither clips nor motions play, so that the pushed look is not cut short.
    if (m_pushedPending && focused && !focused->Motion().IsPlaying() && !focused->Animator().IsPlaying()) {
        Play(focused, kFocused);
        m_pushedPending = false;
    }
}

void cGameFocusGroup::OnEnableChanged() {
    // Filters out calls without a real change, which would otherwise restart the clips.
    if (IsEnabled() == m_lastEnabled)
        return;
    m_lastEnabled = IsEnabled();
    if (cGameObject* focused = GetFocused())
        Play(focused, m_lastEnabled ? kFocused : kNormal);
}

void cGameFocusGroup::OnCreated() {
    Animator().PlayClip(kNormal);
    // Motions play through the whole subtree, so this must come before SetFocus, or it would
    // replace the focused child's motion.
    Motion().Play(kNormal);
    SetFocus(FindChild(m_focusName));
}
