#include "RenderQueue.h"
#include "SceneManager.h"

namespace {

// The queue's device while no graphics device is attached: it keeps the
// lighting switch and the current camera as plain values and forwards the
// scene lights to the scene manager.
class cDetachedRenderDevice : public cRenderDevice {
public:
    bool GetLighting() override { return m_lighting; }
    void SetLighting(bool on) override { m_lighting = on; }
    int GetLightsInUse() override { return 0; }
    cGraphicsCamera* GetCurrentCamera() override { return m_camera; }
    void ApplyCamera(cGraphicsCamera* camera) override { m_camera = camera; }
    void ResetLightUse() override {
        if (cSceneManager* manager = cSceneManager::Existing())
            manager->ResetLightUse();
    }
    void ApplyLights() override {
        if (cSceneManager* manager = cSceneManager::Existing())
            manager->ApplyLights();
    }

private:
    bool m_lighting = false;
    cGraphicsCamera* m_camera = nullptr;
};

} // namespace

cRenderDevice* cRenderQueue::DefaultDevice() {
    static cDetachedRenderDevice device;
    return &device;
}
