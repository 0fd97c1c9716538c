#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/mesh/GSceneFormat.h"
#include "engine/math/Matrix.h"

class cDirectXVertexBuffer;
class cModelInstance;
class cShaderResource;

// What a visual asks a controller to play: the clip's name, and for kinds
// that blend clips its weight and fade times. No kind reads the loop value.
struct cMeshAnimPlayParams {
    float weight = 1.0f;
    std::string clip;
    float fadeIn = 0.3f;
    float fadeOut = 0.3f;
    bool loop = false;
};

// The animation of one drawn mesh, owned by its model instance and made by
// the instance when it takes a mesh, by the mesh's animation kind. The
// controller kinds register a factory; without one meshes are drawn still.
//
// The base plays the mesh's clips as spans of time: one clip at a time,
// its position running from 0 to its duration (backwards when not forward),
// wrapping when the clip loops and otherwise stopping at its end. Kinds map
// that position onto their pose in RefreshPose, and override the rest only
// where they play differently. Used on the main thread only.
class cMeshAnimController {
public:
    explicit cMeshAnimController(cModelInstance& owner) : m_owner(&owner) {}
    virtual ~cMeshAnimController();
    cMeshAnimController(const cMeshAnimController&) = delete;
    cMeshAnimController& operator=(const cMeshAnimController&) = delete;

    // True when the controller writes vertices: the instance then draws from
    // a copy of its own.
    virtual bool NeedsCpuVertices() const { return false; }
    // Brings the instance's vertices up to date before its parts are drawn.
    virtual void ApplyVertices(cShaderResource* shader) = 0;
    // A new controller of the same kind for another instance.
    virtual cMeshAnimController* Clone(cModelInstance& instance) const = 0;
    // True when the pose is a texture offset rather than vertices.
    virtual bool AnimatesTexture() const { return false; }
    // Kinds that play several clips on layers answer per layer.
    virtual bool IsLayerPlaying(int) const { return false; }
    virtual float GetLayerDuration(int) const { return 0.0f; }
    // The pose matrix of a named bone; identity where there are no bones.
    virtual const cMatrix& GetBoneMatrix(const std::string& name) const;

    // Makes the named clip of the mesh current and starts it from 0, going
    // forward. A name the mesh lacks changes nothing (false); the current
    // clip, looping and playing, is not restarted (false).
    virtual bool Play(int layer, const cMeshAnimPlayParams& params);
    // Advances the position while playing, then refreshes the pose; 0
    // seconds only refreshes.
    virtual void Update(float dt);
    // Sets the position (wrapped when the clip loops, else kept within
    // 0 .. duration) and refreshes the pose.
    virtual void SetTime(float seconds);
    // Plays on when a clip is current.
    virtual void Resume();
    virtual void Pause(int layer);
    virtual bool IsLooped() const { return (m_clip.flags & kGSceneClipLoop) != 0; }
    virtual void SetLooped(bool loop);
    // Overrides kept for the controller's life, used whenever that clip is
    // played; a loop override of the current clip applies at once.
    virtual void SetClipLooped(const std::string& name, bool loop);
    virtual void SetClipDuration(const std::string& name, float seconds);

    bool IsPlaying() const { return m_playing; }
    bool IsForward() const { return m_forward; }
    void SetForward(bool forward) { m_forward = forward; }
    float GetTime() const { return m_time; }
    float GetDuration() const { return m_duration; }
    // Empty while no clip is current.
    const std::string& GetClipName() const { return m_clipName; }
    const cGSceneClip& GetClip() const { return m_clip; }

    cModelInstance* GetOwner() const { return m_owner; }

    using Factory = cMeshAnimController* (*)(cModelInstance& instance, uint32_t kind);
    static void SetFactory(Factory factory);
    static Factory GetFactory();
    // The factory's controller for the kind, or null.
    static cMeshAnimController* Create(cModelInstance& instance, uint32_t kind);

protected:
    // Shows the pose of the current position. The base has none.
    virtual void RefreshPose() {}

    // The first of the mesh's clips of that name becomes the current record
    // (its name string is left to the caller); false changes nothing.
    bool FindClip(const std::string& name);
    float GetClipDuration(const std::string& name, float fallback) const;
    bool GetClipLooped(const std::string& name, bool fallback) const;
    // t brought into 0 .. duration: wrapped when looping, else clamped. A
    // clip of no (or a negative) duration has only the position 0.
    float Confine(float t) const;
    // The instance's own vertex copy (null while it draws the shared
    // buffer), and whether a device reset left it waiting for a pose.
    cDirectXVertexBuffer* OwnVertices() const;
    bool IsCopyLost() const;

    cModelInstance* m_owner;
    std::map<std::string, float> m_durationOverrides;
    std::map<std::string, bool> m_loopOverrides;
    cGSceneClip m_clip;
    std::string m_clipName;
    bool m_playing = false;
    bool m_forward = true;
    float m_time = 0.0f;
    float m_duration = 0.0f;
};
