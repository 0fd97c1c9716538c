#pragma once
#include <string>

#include "engine/scene/MotionPlayerBase.h"

class cGameObject;

// Keyframe motions of an object's whole subtree. The object owns at most
// one player; commands go to the players of the subtree, IsPlaying asks the
// own player and the visible descendants, lengths and times are the largest
// over the subtree (visible or not).
class cGameMotion {
public:
    explicit cGameMotion(cGameObject* object) : m_object(object) {}
    cGameMotion(const cGameMotion&) = delete;
    cGameMotion& operator=(const cGameMotion&) = delete;

    // Replaces the object's player by one built for its transform from the
    // name (model resource, a dot, track).
    void SetMotion(const std::string& name);
    // Takes a player made elsewhere (owned from now on); null removes it.
    void SetPlayer(cMotionPlayerBase* player);
    cMotionPlayerBase* GetPlayer() const;

    void Play(const std::string& name);
    void Stop();
    void Resume();
    void StopMotion(const std::string& name);
    void ResumeMotion(const std::string& name);
    void SeekMotion(const std::string& name, float seconds);
    void SeekMotionNormalized(const std::string& name, float fraction);
    void SetMotionLength(const std::string& name, float seconds);
    void SetMotionParam(const std::string& name, float seconds) { SetMotionLength(name, seconds); }
    void CaptureBasePose(bool recursive);

    bool IsPlaying() const;
    bool IsPlayingMotion(const std::string& name) const;
    float GetLength() const;
    float GetMotionLength(const std::string& name) const;
    float GetTime() const;
    float GetMotionTime(const std::string& name) const;
    float GetMotionProgress(const std::string& name) const;
    std::string GetCurrentAnimationName() const;

private:
    // The player itself is kept in the object, beside the fields every
    // frame's update reads.
    cGameObject* m_object;
};
