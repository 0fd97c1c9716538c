#pragma once
#include <string>

#include "engine/render/DeviceResource.h"
#include "engine/render/ModelInstance.h"
#include "engine/scene/Visual.h"

class cDirectXTexture;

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

    // Clips. The mesh controllers keep no clips of their own yet, so every
    // command is accepted and ignored and the queries give the empty answers.
    float GetClipDuration() override { return 0.0f; }
    float GetClipTime() override { return 0.0f; }
    void PlayClip(const std::string&) override {}
    void Resume() override {}
    void Pause() override {}
    void SetClipLooped(const std::string&, bool) override {}
    void SetClipTime(float) override {}
    void SetClipTimeNormalized(float) override {}
    bool IsPlaying() override { return false; }
    bool IsPlayingClip(const std::string&) override { return false; }
    bool IsCurrentClip(const std::string&) override { return false; }
    const std::string& GetClipName() override { return EmptyClipName(); }
    bool IsClipLooped() override { return false; }
    void SetClipDuration(const std::string&, float) override {}

    // The highlight texture every model visual shares; made on first use.
    static cDirectXTexture* GetHighlightTexture();
    static void ReleaseHighlightTexture();

private:
    void RebuildBlend();

    cDeviceModelInstance m_model;
    int m_filter = kFilterNone;
    bool m_loadNow;
    bool m_alphaBlend = true;
    bool m_intensive = false;
};
