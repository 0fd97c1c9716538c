#pragma once
#include <string>

#include "engine/math/Matrix.h"

class cTransform;

// What an object's motion facade drives: a player of named keyframe motions
// that writes its object's local matrix and colour. The keyframe player over
// mesh-scene tracks implements it and installs its factory; the facade only
// ever holds players made through that factory.
class cMotionPlayerBase {
public:
    virtual ~cMotionPlayerBase();

    virtual void Play(const std::string& name) = 0;
    virtual void Stop() = 0;
    // Plays on only when a motion is current.
    virtual void Resume() = 0;
    virtual void Seek(float seconds) = 0;
    virtual void Advance(float dt) = 0;
    virtual bool IsPlaying() const = 0;
    // True once each time the current motion has come to its end (one that
    // does not loop, or one of no length) since the last call; the object
    // fires its end event on it. Players without ends never report one.
    virtual bool ConsumeEnd() { return false; }
    // Empty when no motion is current.
    virtual const std::string& GetCurrentMotionName() const = 0;
    // Position in the named motion when it is current, else 0.
    virtual float GetMotionTime(const std::string& name) const = 0;
    // Play time in seconds of the named motion, 0 when the player lacks it.
    virtual float GetMotionLength(const std::string& name) const = 0;
    // Nothing when the player lacks the motion.
    virtual void SetMotionLength(const std::string& name, float seconds) = 0;
    virtual void CaptureBasePose(const cMatrix& local) = 0;
    // One named motion from a scene: a segment of the track from first to
    // last (key times) played in length seconds; a later name replaces.
    virtual void AddMotion(const std::string& name, float first, float last, float length, bool loop) = 0;

    // Builds the player for a transform from a name (model resource, a dot,
    // track). Null without an installed factory or when the factory refuses.
    using Factory = cMotionPlayerBase* (*)(cTransform& transform, const std::string& name);
    static void SetFactory(Factory factory);
    static Factory GetFactory();
    static cMotionPlayerBase* Create(cTransform& transform, const std::string& name);
};
