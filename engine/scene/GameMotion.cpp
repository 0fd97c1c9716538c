/*
 * Controls the motion players of an object and its subtree through one interface. Each object
 * holds at most one player, kept in its details and owned through SetPlayer. Commands reach the
 * players of hidden children too, while the questions about playing skip hidden branches. Lengths
 * and times are the largest value found among the players.
 */
#include "engine/scene/GameMotion.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace {

// Visits the object before its children, hidden ones included. The callback must not add or remove
// children, because the lists are being iterated.
template <class Fn>
void ForEachPlayer(cGameObject* object, Fn&& fn) {
    if (cMotionPlayerBase* player = object->Motion().GetPlayer())
        fn(*player, *object);
    for (cGameObject* child : object->GetChildren())
        ForEachPlayer(child, fn);
}

template <class Fn>
float MaxOverPlayers(cGameObject* object, Fn&& value) {
    // Starting at zero makes the result 0 when the subtree has no player.
    float best = 0.0f;
    ForEachPlayer(object, [&](cMotionPlayerBase& p, cGameObject&) { best = std::max(best, value(p)); });
    return best;
}

// A hidden child cuts off its whole branch, but the visibility of the starting object itself is
// not tested.
template <class Fn>
bool AnyVisiblePlayer(cGameObject* object, Fn&& test) {
    if (cMotionPlayerBase* player = object->Motion().GetPlayer())
        if (test(*player))
            return true;
    for (cGameObject* child : object->GetChildren())
        if (child->IsVisible() && AnyVisiblePlayer(child, test))
            return true;
    return false;
}

} // namespace

void cGameMotion::SetPlayer(cMotionPlayerBase* player) {
    // A reference to the stored pointer, so the assignment below changes the object's details.
    cMotionPlayerBase*& current = m_object->m_details->motionPlayer;
    // Setting the same player again must stop here, or it would be deleted and then kept.
    if (player == current)
        return;
    delete current;
    current = player;
    m_object->m_hasMotionPlayer = player != nullptr;
}

cMotionPlayerBase* cGameMotion::GetPlayer() const { return m_object->m_details->motionPlayer; }

void cGameMotion::SetMotion(const std::string& name) {
    // The old player goes first: a new one may read the transform it wrote.
    SetPlayer(nullptr);
    SetPlayer(cMotionPlayerBase::Create(m_object->GetTransform(), name));
}

void cGameMotion::Play(const std::string& name) {
    ForEachPlayer(m_object, [&](cMotionPlayerBase& p, cGameObject&) { p.Play(name); });
}

void cGameMotion::Stop() {
    ForEachPlayer(m_object, [](cMotionPlayerBase& p, cGameObject&) { p.Stop(); });
}

void cGameMotion::Resume() {
    ForEachPlayer(m_object, [](cMotionPlayerBase& p, cGameObject&) { p.Resume(); });
}

void cGameMotion::StopMotion(const std::string& name) {
    ForEachPlayer(m_object, [&](cMotionPlayerBase& p, cGameObject&) {
        if (p.GetCurrentMotionName() == name)
            p.Stop();
    });
}

void cGameMotion::ResumeMotion(const std::string& name) {
    ForEachPlayer(m_object, [&](cMotionPlayerBase& p, cGameObject&) {
        if (p.GetCurrentMotionName() == name)
            p.Resume();
    });
}

// Seeks only players whose current motion has this name; the others keep their position.
void cGameMotion::SeekMotion(const std::string& name, float seconds) {
    ForEachPlayer(m_object, [&](cMotionPlayerBase& p, cGameObject&) {
        if (p.GetCurrentMotionName() == name)
            p.Seek(seconds);
    });
}

void cGameMotion::SeekMotionNormalized(const std::string& name, float fraction) {
    // The fraction is taken of the longest such motion, and the players all get the same time in
    // seconds. With lengths of 2 s and 4 s, a fraction of 0.5 seeks both to 2 s, which is the end
    // of the shorter one.
    SeekMotion(name, GetMotionLength(name) * fraction);
}

void cGameMotion::SetMotionLength(const std::string& name, float seconds) {
    ForEachPlayer(m_object, [&](cMotionPlayerBase& p, cGameObject&) { p.SetMotionLength(name, seconds); });
}

// Hands the player the object's present local matrix, so the transform must already hold the
// wanted pose.
void cGameMotion::CaptureBasePose(bool recursive) {
    if (cMotionPlayerBase* player = GetPlayer())
        player->CaptureBasePose(m_object->GetTransform().GetLocalMatrix());
    if (recursive)
        for (cGameObject* child : m_object->GetChildren())
            child->Motion().CaptureBasePose(true);
}

bool cGameMotion::IsPlaying() const {
    return AnyVisiblePlayer(m_object, [](cMotionPlayerBase& p) { return p.IsPlaying(); });
}

bool cGameMotion::IsPlayingMotion(const std::string& name) const {
    return AnyVisiblePlayer(m_object,
                            [&](cMotionPlayerBase& p) { return p.IsPlaying() && p.GetCurrentMotionName() == name; });
}

// Each player is asked about its own current motion, so the values compared may belong to motions
// of different names.
float cGameMotion::GetLength() const {
    return MaxOverPlayers(m_object, [](cMotionPlayerBase& p) { return p.GetMotionLength(p.GetCurrentMotionName()); });
}

float cGameMotion::GetMotionLength(const std::string& name) const {
    return MaxOverPlayers(m_object, [&](cMotionPlayerBase& p) { return p.GetMotionLength(name); });
}

float cGameMotion::GetTime() const {
    return MaxOverPlayers(m_object, [](cMotionPlayerBase& p) { return p.GetMotionTime(p.GetCurrentMotionName()); });
}

float cGameMotion::GetMotionTime(const std::string& name) const {
    return MaxOverPlayers(m_object, [&](cMotionPlayerBase& p) { return p.GetMotionTime(name); });
}

float cGameMotion::GetMotionProgress(const std::string& name) const {
    float length = GetMotionLength(name);
    // The largest time and the largest length may come from different players: times of 2 s and 3
    // s with lengths of 2 s and 4 s give 0.75. The zero check avoids a division by zero when no
    // player has a length for this motion.
    return length == 0.0f ? 0.0f : GetMotionTime(name) / length;
}

// Reads only the object's own player, not those of its children, and gives an empty name without
// one.
std::string cGameMotion::GetCurrentAnimationName() const {
    cMotionPlayerBase* player = GetPlayer();
    return player ? player->GetCurrentMotionName() : std::string();
}
