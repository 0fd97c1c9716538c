/*
 * Passes the render queue's requests on to the live graphics state: the graphics object, the
 * camera, the light slots and the scene manager. Nothing is stored here, so the answers follow
 * whatever viewport, camera and lights are set at the time of the call. Where a lookup gives no
 * manager or graphics object, the request is dropped or answered with false.
 */
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXLight.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/scene/GameObject.h"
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
    bool ScreenRectOf(cGameObject* object, cGraphicsCamera* camera, cScreenRect& rect) override {
        cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
        // A null camera means the current one; the check below also covers there being no current
        // camera.
        if (graphics && !camera)
            camera = graphics->GetCurrentCamera();
        if (!graphics || !camera || !object)
            return false;
        const GfxViewport& vp = graphics->GetSavedViewport();
        float r[4];
        if (!camera->ProjectBox(object->GetTransform().GetWorldBox(), static_cast<float>(vp.width),
                                static_cast<float>(vp.height), r))
            return false;
        rect = {r[0], r[1], r[2], r[3]};
        return true;
    }
    bool PictureSize(int& width, int& height) override {
        cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
        // With a render target set, the saved viewport is not consulted and both outputs stay
        // untouched.
        if (!graphics || graphics->GetRenderTarget())
            return false;
        const GfxViewport& vp = graphics->GetSavedViewport();
        width = static_cast<int>(vp.width);
        height = static_cast<int>(vp.height);
        return width > 0 && height > 0;
    }
    void LimitDrawing(const cPixelRows* rows) override {
        cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
        if (!graphics)
            return;
        if (!rows) {
            graphics->SetDrawLimit(nullptr);
            return;
        }
        const GfxViewport& vp = graphics->GetSavedViewport();
        // Rows count from the top of the viewport, so its y is added to them, and the full width
        // is kept. A viewport at x 0, y 100, 640 wide, with rows 10 to 20 gives left 0, top 110,
        // right 640, bottom 120.
        const GfxRect limit{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y) + rows->top,
                            static_cast<int32_t>(vp.x + vp.width), static_cast<int32_t>(vp.y) + rows->bottom};
        graphics->SetDrawLimit(&limit);
    }
};

} // namespace

cRenderDevice* cRenderQueue::DefaultDevice() {
    // Built on the first call and kept until the program ends; callers share this one object and
    // must not delete it.
    static cGraphicsRenderDevice device;
    return &device;
}
