#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXLight.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/scene/RenderQueue.h"
#include "engine/scene/SceneManager.h"

namespace {

// The queue's device: the graphics object's lighting switch and current
// camera, the device's light slots, and the scene manager's scene lights.
class cGraphicsRenderDevice : public cRenderDevice {
public:
    bool GetLighting() override { return cDirectXGraphics::Instance()->GetLighting(); }
    void SetLighting(bool on) override { cDirectXGraphics::Instance()->SetLighting(on); }
    int GetLightsInUse() override { return cDirectXLight::GetUsedSlotCount(); }
    cGraphicsCamera* GetCurrentCamera() override { return cDirectXGraphics::Instance()->GetCurrentCamera(); }
    void ApplyCamera(cGraphicsCamera* camera) override {
        if (camera)
            camera->Apply();
    }
    void ResetLightUse() override {
        if (cSceneManager* manager = cSceneManager::Existing())
            manager->ResetLightUse();
    }
    void ApplyLights() override {
        if (cSceneManager* manager = cSceneManager::Existing())
            manager->ApplyLights();
    }
    void ClearDepth() override {
        if (cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated())
            graphics->Clear(GFXCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
};

} // namespace

cRenderDevice* cRenderQueue::DefaultDevice() {
    static cGraphicsRenderDevice device;
    return &device;
}
