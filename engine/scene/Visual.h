#pragma once
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/math/Matrix.h"

class cGameObject;
class cModelInstance;
class cParticleSystem;
class cTextMesh;
class cEmitter;

// The drawable and animatable half of a scene object. The object keeps the
// hierarchy, transform, flags, properties and events; everything that
// depends on what it looks like (drawing, per-frame animation, clips, model,
// materials, bounds) goes to its visual. An object type holds its visual as
// a member and points the object at it, so a visual lives exactly as long as
// its object and is never shared.
//
// The order of the operations is the interface; kinds override what they
// have and leave the rest to the base behaviour.
class cVisual {
public:
    cVisual() = default;
    cVisual(const cVisual&) = delete;
    cVisual& operator=(const cVisual&) = delete;

    // Properties the kind handles itself; false leaves the text to the store.
    virtual bool SetProperty(int id, const std::string& value);
    virtual bool GetProperty(int id, std::string& out);

    // Clips.
    virtual float GetClipDuration() = 0;
    virtual float GetClipTime() = 0;
    virtual void PlayClip(const std::string& name) = 0;
    virtual void Resume() = 0;
    virtual void SetClipLooped(const std::string& name, bool loop) = 0;
    virtual void SetPlayForward(bool forward);
    virtual void SetClipTime(float seconds) = 0;
    virtual void SetClipTimeNormalized(float fraction) = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsPlayingClip(const std::string& name) = 0;
    virtual bool IsCurrentClip(const std::string& name) = 0;

    virtual void Attach(cGameObject* owner);
    // True while the materials are not yet bound.
    virtual bool NeedsMaterials();
    virtual const std::string& GetClipName() = 0;
    virtual bool IsClipLooped() = 0;
    virtual bool IsPlayingForward();

    // Geometry and engines the kind carries, or null.
    virtual cModelInstance* GetModel();
    virtual const cModelInstance* GetModel() const;
    virtual cParticleSystem* GetParticleSystem();
    virtual cTextMesh* GetTextBlock();
    // The visual's own local transform and bounds; kinds without geometry
    // answer the shared identity and empty box.
    virtual const cMatrix& GetTransform();
    virtual const cBoundBox& GetBoundingBox();
    virtual cEmitter* GetEmitter();
    // Looks the textures of the model's materials up again by name.
    virtual void ReloadResources();

    virtual ~cVisual();

    virtual bool Draw() = 0;
    virtual void Update(float dt) = 0;
    // Copies the visual's bounds into the owner's transform.
    virtual void UpdateOwnerBounds() = 0;
    virtual void SetModel(const std::string& name) = 0;
    virtual void SetClipDuration(const std::string& clip, float seconds) = 0;
    virtual void SetTextureOffset(float u, float v) = 0;
    virtual void LoadMaterials();

    cGameObject* GetOwner() const { return m_owner; }

    static const cMatrix& IdentityTransform();
    static const cBoundBox& EmptyBox();
    static const std::string& EmptyClipName();

protected:
    cGameObject* m_owner = nullptr;
};

// The shared answers of kinds that have no clips: no duration, no time, no
// name, never playing; the clip commands, owner bounds and texture offset
// do nothing.
class cNoClipVisual : public cVisual {
public:
    float GetClipDuration() override { return 0.0f; }
    float GetClipTime() override { return 0.0f; }
    void PlayClip(const std::string&) override {}
    void Resume() override {}
    void SetClipLooped(const std::string&, bool) override {}
    void SetClipTime(float) override {}
    void SetClipTimeNormalized(float) override {}
    void Pause() override {}
    bool IsPlaying() override { return false; }
    bool IsPlayingClip(const std::string&) override { return false; }
    bool IsCurrentClip(const std::string&) override { return false; }
    const std::string& GetClipName() override { return EmptyClipName(); }
    bool IsClipLooped() override { return false; }
    void UpdateOwnerBounds() override {}
    void SetClipDuration(const std::string&, float) override {}
    void SetTextureOffset(float, float) override {}
};
