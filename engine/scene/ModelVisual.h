#pragma once
#include <string>

#include "engine/render/DeviceResource.h"
#include "engine/render/ModelInstance.h"
#include "engine/scene/Visual.h"

class cDirectXTexture;
class cMeshAnimController;

// A model instance that is on the device-resource list. Its buffers come
// back by themselves after a reset, so losing and resetting do nothing.
class cDeviceModelInstance : public cModelInstance, public cDeviceResource {
public:
    cDeviceModelInstance() { RegisterDeviceResource(this); }
    ~cDeviceModelInstance() override { UnregisterDeviceResource(this); }
};

// The visual of objects that show one mesh of a mesh-scene resource: draws
// it with the owner's world matrix and colour, takes its shader, filter
// and blending from scene properties, gives the owner its bounds and
// points the owner's collision handle at the mesh.
class cModelVisual : public cVisual {
public:
    enum eFilter { kFilterNone = 0, kFilterLinear = 1, kFilterAnisotropic = 3 };

    // loadNow: a model set later binds its textures at once, whatever the
    // scene manager's setting.
    explicit cModelVisual(bool loadNow);
    ~cModelVisual() override;

    void Attach(cGameObject* owner) override;
    // "shader", "filter", "model", "intensive" and "alpha_blend".
    bool SetProperty(int id, const std::string& value) override;

    void SetModel(const std::string& name) override;
    void SetShader(const std::string& name);
    void SetFilter(const std::string& text);
    int GetFilter() const { return m_filter; }
    bool GetAlphaBlend() const { return m_alphaBlend; }
    bool GetIntensive() const { return m_intensive; }

    bool Draw() override;
    void Update(float dt) override;
    void UpdateOwnerBounds() override;
    void SetTextureOffset(float u, float v) override;
    void LoadMaterials() override;
    bool NeedsMaterials() override;
    cModelInstance* GetModel() override { return &m_model; }
    const cModelInstance* GetModel() const override { return &m_model; }
    const cBoundBox& GetBoundingBox() override;

    // Clips, all on the mesh's animation controller. Without one the
    // commands do nothing and the queries give 0, false or "" (forward: true).
    float GetClipDuration() override;
    float GetClipTime() override;
    // Starts the clip with weight 1 and 0.3-second fades, on layer 0.
    void PlayClip(const std::string& name) override;
    void Resume() override;
    void Pause() override;
    void SetClipLooped(const std::string& name, bool loop) override;
    void SetPlayForward(bool forward) override;
    bool IsPlayingForward() override;
    void SetClipTime(float seconds) override;
    void SetClipTimeNormalized(float fraction) override;
    bool IsPlaying() override;
    bool IsPlayingClip(const std::string& name) override;
    bool IsCurrentClip(const std::string& name) override;
    const std::string& GetClipName() override;
    bool IsClipLooped() override;
    void SetClipDuration(const std::string& name, float seconds) override;

    // The highlight texture every model visual shares; made on first use.
    static cDirectXTexture* GetHighlightTexture();
    static void ReleaseHighlightTexture();
    // The colour debug mode 1 highlights the object with: the colour the bounds outline gives
    // the visual's address, at alpha 0.5.
    static void HighlightColour(const cModelVisual* visual, float out[4]);

private:
    void RebuildBlend();
    cMeshAnimController* Controller() const { return m_model.GetController(); }

    cDeviceModelInstance m_model;
    int m_filter = kFilterNone;
    bool m_loadNow;
    bool m_alphaBlend = true;
    bool m_intensive = false;
};
