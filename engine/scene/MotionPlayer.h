#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/math/Matrix.h"
#include "engine/render/GScene.h"
#include "engine/resources/Resource.h"
#include "engine/scene/MotionPlayerBase.h"

class cTransform;

// Plays keyframed motions of one object from a track of a mesh-scene
// resource: a run of keys on one time axis with rotation, translation,
// scale and colour channels, each index-aligned with the key times (a
// channel may end early; past its end it is not animated). A named motion
// plays the keys between its first and last key time in its length in
// seconds, backwards when last is below first, and may loop.
//
// The pose is written into the transform's local matrix as
//   (rotation, rows scaled by base scale + scale key, translation key) x base pose
// where the base pose is the rotation and translation of the local matrix
// captured at construction (or by CaptureBasePose) and the base scale its
// axis lengths: scale keys add to the captured scale. Colour keys replace
// the transform's own colour.
//
// Key lists need not be well formed: a track without keys plays its
// motions in time without touching the transform; keys out of order or of
// equal times never divide by zero and never extrapolate past a key (the
// blend between two keys stays within 0..1); a motion of no length (a
// negative length counts as none) shows the pose at the larger of its first
// and last times and stops at once.
class cMotionPlayer : public cMotionPlayerBase {
public:
    // name: the resource, a dot, the track ("name" alone is both). A missing
    // resource or track leaves the player without a track: it takes motions
    // but plays none.
    cMotionPlayer(cTransform& transform, const std::string& name);
    ~cMotionPlayer() override;

    void Play(const std::string& name) override;
    void Stop() override;
    void Resume() override;
    // The position in seconds from the motion's start (from its end for a
    // reversed motion), wrapped when it loops, else kept within its length;
    // the pose follows at once.
    void Seek(float seconds) override;
    void Advance(float dt) override;
    bool IsPlaying() const override { return m_playing; }
    bool ConsumeEnd() override;
    const std::string& GetCurrentMotionName() const override { return m_currentName; }
    float GetMotionTime(const std::string& name) const override;
    float GetMotionLength(const std::string& name) const override;
    void SetMotionLength(const std::string& name, float seconds) override;
    void CaptureBasePose(const cMatrix& local) override;
    void AddMotion(const std::string& name, float first, float last, float length, bool loop) override;

    bool HasTrack() const { return m_track != nullptr; }
    // The position on the key-time axis the last evaluation showed.
    float GetKeyPosition() const { return m_position; }

    // The factory the scene installs for its objects' motions.
    static cMotionPlayerBase* Create(cTransform& transform, const std::string& name);

private:
    struct Motion {
        float first = 0.0f;
        float last = 0.0f;
        float length = 0.0f;
        bool loop = false;
    };
    // A channel of the track: its values and how many there are.
    template <class T>
    struct Channel {
        const T* keys = nullptr;
        uint32_t count = 0;
        bool Has(uint32_t key) const { return key < count; }
    };

    void BindTrack(const cGSceneMotion& track);
    float Length() const;
    float Low() const;
    float High() const;
    // Where the position is on the key-time axis.
    float KeyPosition() const;
    void FindWindow();
    void StepCursorsForward(float u);
    void StepCursorsBackward(float u);
    // Moves the time by dt; false when that ended the motion.
    bool StepTime(float dt);
    void Stopped();
    void Evaluate();
    float BlendFactor(float u) const;

    cTransform* m_transform;
    cResourcePtr<cGSceneResource> m_model;
    const cGSceneMotion* m_track = nullptr;
    Channel<float> m_times;
    Channel<cVector4> m_rotations;
    Channel<cVector3> m_translations;
    Channel<cVector3> m_scales;
    Channel<cVector4> m_colours;

    std::map<std::string, Motion> m_motions;
    const Motion* m_current = nullptr;
    std::string m_currentName;
    // Key window of the current motion and the cursors inside it; indices
    // counted from the track's first key.
    uint32_t m_windowFirst = 0;
    uint32_t m_windowLast = 0;
    uint32_t m_previous = 0;
    uint32_t m_next = 0;

    cMatrix m_basePose;
    cVector3 m_baseScale{1.0f, 1.0f, 1.0f};
    float m_time = 0.0f;
    float m_position = 0.0f;
    bool m_playing = false;
    bool m_reversed = false;
    // At its end since it got there; an end is reported once.
    bool m_atEnd = false;
    bool m_endPending = false;
};
