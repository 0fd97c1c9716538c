/*
 * Sets up a small hidden graphics device and draws a textured quad on it, so that texture contents
 * pass through the device's upload path. The device and the quad's buffers are each made on first
 * use and kept for the rest of the process. DrawWithTexture makes the device itself when needed,
 * so it has no required call before it.
 */
#include "fuzz/FuzzDevice.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/GraphicsCamera.h"
#include "fuzz/FuzzSupport.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr uint32_t kQuadFvf = GFXFVF_XYZ | GFXFVF_TEX1;

struct sQuadVertex {
    float x, y, z;
    float u, v;
};

bool CreateDevice() {
    // The last argument 0 keeps a video driver already chosen in the environment. It has to be set
    // before the window is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    QuietFuzzLog();
    void* window = GfxCreateHiddenWindow(kWidth, kHeight);
    if (!window)
        return false;
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    graphics->SetDisplayModeHandler([](int, int, int, int, bool) {});
    cVideoSettings video;
    video.width = kWidth;
    video.height = kHeight;
    video.window = true;
    return graphics->CreateDevice(video, window);
}

// The quad's buffers, made once: every draw uses the same two triangles.
struct sQuad {
    std::shared_ptr<cGfxVertexBuffer> vertices;
    std::shared_ptr<cGfxIndexBuffer> indices;
};

sQuad MakeQuad(cGfxDevice* device) {
    // Corners are in pixels to match the orthographic camera, and z = 1 lies between its planes at
    // 0.5 and 10.
    const sQuadVertex corners[4] = {
        {0, 0, 1, 0, 0}, {kWidth, 0, 1, 1, 0}, {kWidth, kHeight, 1, 1, 1}, {0, kHeight, 1, 0, 1}};
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    sQuad quad;
    quad.vertices = device->CreateVertexBuffer(sizeof(corners), 0, kQuadFvf, GFXPOOL_MANAGED);
    quad.indices = device->CreateIndexBuffer(sizeof(order), 0, GFXFMT_INDEX16, GFXPOOL_MANAGED);
    FuzzRequire(quad.vertices && quad.indices);
    void* p = nullptr;
    quad.vertices->Lock(0, 0, &p, 0);
    std::memcpy(p, corners, sizeof(corners));
    quad.vertices->Unlock();
    quad.indices->Lock(0, 0, &p, 0);
    std::memcpy(p, order, sizeof(order));
    quad.indices->Unlock();
    return quad;
}

} // namespace

void MakeFuzzDevice() {
    // The static runs creation once and remembers its result, so a failure is not retried.
    static const bool ready = CreateDevice();
    FuzzRequire(ready);
}

void DrawWithTexture(cDirectXTexture* texture) {
    MakeFuzzDevice();
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    cGfxDevice* device = graphics->GetDevice();
    // Made after MakeFuzzDevice, as the buffers need a device.
    static const sQuad quad = MakeQuad(device);
    graphics->BeginFrame();
    cGraphicsCamera camera;
    camera.SetOrtho(0, 0, kWidth, kHeight, 0.5f, 10);
    camera.Apply();
    graphics->SetWorldMatrix(cMatrix());
    graphics->SetTexture(0, texture);
    cTextureStageState stage;
    // Selecting the texture argument alone leaves vertex colour and lighting out of the result.
    stage.colorOp = GFXTOP_SELECTARG1;
    stage.colorArg1 = GFXTA_TEXTURE;
    stage.alphaOp = GFXTOP_SELECTARG1;
    stage.alphaArg1 = GFXTA_TEXTURE;
    graphics->SetTextureStage(0, stage);
    graphics->SetDepthTest(false);
    device->SetStreamSource(quad.vertices, 0, sizeof(sQuadVertex));
    device->SetIndices(quad.indices);
    device->SetFVF(kQuadFvf);
    device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    std::vector<uint32_t> pixel;
    // The centre pixel lies inside the quad. Its value is ignored; the read is there to make the
    // draw happen.
    device->ReadPixels(nullptr, kWidth / 2, kHeight / 2, 1, 1, pixel);
    // Unbinding leaves the stage without the caller's texture once this returns.
    graphics->SetTexture(0, nullptr);
    graphics->EndFrame();
}
