/*
 * Spreads clip commands and queries over an object's tree of visuals by recursion, keeping no
 * playback state of its own. Commands and the largest-value queries walk the whole subtree, hidden
 * objects included, while the playing tests skip hidden branches. The two can therefore disagree:
 * a clip running only on a hidden child gives a duration above 0 while IsPlaying is false.
 */
#include "engine/scene/GameAnimator.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Visual.h"

namespace {

// Calls fn on every visual of the subtree, the object's own first.
template <class Fn>
void ForEachVisual(cGameObject* object, Fn&& fn) {
    if (cVisual* visual = object->GetVisual())
        fn(*visual);
    for (cGameObject* child : object->GetChildren())
        ForEachVisual(child, fn);
}

// The search starts at 0, so a subtree without visuals, or one where no visual qualifies, gives
// exactly 0.
template <class Fn>
float MaxOverVisuals(cGameObject* object, Fn&& value) {
    float best = 0.0f;
    ForEachVisual(object, [&](cVisual& v) { best = std::max(best, value(v)); });
    return best;
}

// Stops at the first match. A hidden child cuts off its whole branch, but the visibility of the
// starting object itself is not tested.
template <class Fn>
bool AnyVisibleVisual(cGameObject* object, Fn&& test) {
    if (cVisual* visual = object->GetVisual())
        if (test(*visual))
            return true;
    for (cGameObject* child : object->GetChildren())
        if (child->IsVisible() && AnyVisibleVisual(child, test))
            return true;
    return false;
}

} // namespace

void cGameAnimator::PlayClip(const std::string& name) {
    ForEachVisual(m_object, [&](cVisual& v) { v.PlayClip(name); });
}

void cGameAnimator::SetClipLooped(const std::string& name, bool loop) {
    ForEachVisual(m_object, [&](cVisual& v) { v.SetClipLooped(name, loop); });
}

void cGameAnimator::SetClipDuration(const std::string& name, float seconds) {
    ForEachVisual(m_object, [&](cVisual& v) { v.SetClipDuration(name, seconds); });
}

void cGameAnimator::Pause() {
    ForEachVisual(m_object, [](cVisual& v) { v.Pause(); });
}

void cGameAnimator::Resume() {
    ForEachVisual(m_object, [](cVisual& v) { v.Resume(); });
}

void cGameAnimator::PauseClip(const std::string& name) {
    // Pause acts on whatever clip the visual has, so the name is checked first; visuals on another
    // clip keep running.
    ForEachVisual(m_object, [&](cVisual& v) {
        if (v.IsCurrentClip(name))
            v.Pause();
    });
}

void cGameAnimator::ResumeClip(const std::string& name) {
    ForEachVisual(m_object, [&](cVisual& v) {
        if (v.IsCurrentClip(name))
            v.Resume();
    });
}

void cGameAnimator::SetClipTimeNormalized(float fraction) {
    ForEachVisual(m_object, [&](cVisual& v) { v.SetClipTimeNormalized(fraction); });
}

void cGameAnimator::SetClipTimeNormalizedFor(const std::string& name, float fraction) {
    ForEachVisual(m_object, [&](cVisual& v) {
        if (v.IsCurrentClip(name))
            v.SetClipTimeNormalized(fraction);
    });
}

bool cGameAnimator::IsPlaying() const {
    return AnyVisibleVisual(m_object, [](cVisual& v) { return v.IsPlaying(); });
}

bool cGameAnimator::IsPlayingClip(const std::string& name) const {
    return AnyVisibleVisual(m_object, [&](cVisual& v) { return v.IsPlayingClip(name); });
}

float cGameAnimator::GetDuration() const {
    // A visual that is not playing counts as 0 instead of being skipped, which leaves the maximum
    // unchanged.
    return MaxOverVisuals(m_object, [](cVisual& v) { return v.IsPlaying() ? v.GetClipDuration() : 0.0f; });
}

float cGameAnimator::GetClipDuration(const std::string& name) const {
    return MaxOverVisuals(m_object,
                          [&](cVisual& v) { return v.IsCurrentClip(name) ? v.GetClipDuration() : 0.0f; });
}

float cGameAnimator::GetTime() const {
    return MaxOverVisuals(m_object, [](cVisual& v) { return v.IsPlaying() ? v.GetClipTime() : 0.0f; });
}

// Unlike the other queries this one reads the own visual only. The result is a reference, so an
// object without a visual needs a lasting empty string to refer to.
const std::string& cGameAnimator::GetClipName() const {
    cVisual* visual = m_object->GetVisual();
    return visual ? visual->GetClipName() : cVisual::EmptyClipName();
}

float cGameAnimator::GetClipProgress(const std::string& name) const {
    float duration = GetClipDuration(name);
    // Exact comparison works because the maximum starts from 0.0f; it also keeps the division
    // below from dividing by zero.
    if (duration == 0.0f)
        return 0.0f;
    // Time and duration are separate maxima and may come from different visuals: one at 1.8 s of 2
    // s and another at 1 s of 4 s give 1.8 / 4 = 0.45.
    float time = MaxOverVisuals(m_object, [&](cVisual& v) { return v.GetClipName() == name ? v.GetClipTime() : 0.0f; });
    return time / duration;
}
