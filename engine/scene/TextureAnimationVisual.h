#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ResourceTextureAnimation.h"
#include "engine/scene/ModelHandle.h"
#include "engine/scene/Visual.h"

class cMaterial;
class cResourceTexture;

// Plays the clips of a flip-book ("texure_animation" resource) on its
// owner: keeps its own copy of the clips so each object can retime and
// re-loop them without touching the shared resource, steps through the
// entries of the current clip by time, draws the current frame's quads
// with the frame's texture in the owner's colour, and gives the owner the
// frame's bounds, which it also answers picking with.
//
// Time: an entry ends once its time left is no longer above 0; the
// overshoot of that update is dropped, not carried into the next entry. At
// the end of the last entry a looped clip starts again at entry 0, any
// other clip stops with its last frame shown.
class cTextureAnimationVisual : public cVisual, public cHitShape {
public:
    cTextureAnimationVisual();
    ~cTextureAnimationVisual() override;

    // Answers the owner's picking with the current frame's bounds.
    void Attach(cGameObject* owner) override;
    // The resource of that name (an empty or unknown name: none). Stops,
    // forgets the current clip, copies the resource's clips and looks up
    // its textures (a name not found leaves a gap: frames using it draw
    // nothing).
    void SetModel(const std::string& name) override;

    bool Draw() override;
    void Update(float dt) override;
    // The current frame's bounds become the owner's local box.
    void UpdateOwnerBounds() override;
    const cBoundBox& GetBoundingBox() override { return GetHitBox(); }

    // Starts a clip of the own copy from its first entry (a missing or
    // empty clip changes nothing).
    void PlayClip(const std::string& name) override;
    void Resume() override;
    void Pause() override;
    void SetClipLooped(const std::string& name, bool loop) override;
    // Stretches the own clip to the total time, each entry in proportion to
    // the resource's durations.
    void SetClipDuration(const std::string& name, float seconds) override;
    // Jumps to a time of the current clip (clamped into it): the entry that
    // holds the time is shown at once, with the rest of its time left.
    void SetClipTime(float seconds) override;
    void SetClipTimeNormalized(float fraction) override;
    // Queries on the current clip; without one 0, false or "". The time
    // reads 0 while paused.
    float GetClipDuration() override;
    float GetClipTime() override;
    bool IsPlaying() override { return m_playing; }
    bool IsPlayingClip(const std::string& name) override;
    bool IsCurrentClip(const std::string& name) override;
    const std::string& GetClipName() override;
    bool IsClipLooped() override;
    // Clips always play forward.
    void SetPlayForward(bool) override {}
    void SetTextureOffset(float, float) override {}

    const cBoundBox& GetHitBox() override;
    bool IntersectsSegment(const cRay& segment) override { return OwnerBoxHitsSegment(m_owner, segment); }
    bool IntersectRay(const cRay& ray, cVector3& point) override { return OwnerBoxHitRay(m_owner, ray, point); }

    cResourceTextureAnimation* GetResource() const { return m_resource.Get(); }
    uint32_t GetFrameIndex() const { return m_frameIndex; }
    uint32_t GetEntryIndex() const { return m_entryIndex; }
    float GetEntryTimeLeft() const { return m_entryTimeLeft; }
    const TexAnimClip* FindClip(const std::string& name) const;
    // One per texture name of the resource; null where the name was not found.
    const std::vector<cResourceTexture*>& GetTextures() const { return m_textures; }

private:
    using ClipMap = std::map<std::string, TexAnimClip>;

    void ReleaseTextures();
    // Shows the current clip's entry: its frame, its full time left.
    void EnterEntry(uint32_t index);
    // Marks the owner for the hierarchy refresh when the hit box changed
    // since it was last noted.
    void NoteHitBox();

    cResourcePtr<cResourceTextureAnimation> m_resource;
    uint32_t m_frameIndex = 0;
    uint32_t m_entryIndex = 0;
    bool m_playing = false;
    float m_clipTime = 0.0f;
    float m_entryTimeLeft = 0.0f;
    std::vector<cResourceTexture*> m_textures;
    // One-texture materials over m_textures, made with them.
    std::vector<std::unique_ptr<cMaterial>> m_materials;
    ClipMap m_clips;
    ClipMap::iterator m_current;
    cBoundBox m_notedHitBox;
};
