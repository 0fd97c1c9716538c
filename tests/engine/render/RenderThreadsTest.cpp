// Mesh scenes, textures and the objects that show them are built on the
// loading thread: their buffers are made, sized and dropped there, their
// materials intern blend and sampler blocks and their loaders ask for the
// default texture format, and textures are dropped there, while the main
// thread binds buffers and textures, looks blocks up and switches the
// texture quality for its frames.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DeviceResource.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "platform/gfx/GfxTypes.h"
#include "engine/render/Material.h"
#include "engine/render/ResourceTexture.h"
#include "engine/core/Singleton.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxDisplay.h"
#include "tests/support/RenderTestSupport.h"

TEST(RenderThreads, BuffersMadeAndDroppedOnAnotherThreadWhileTheMainThreadBinds) {
    cDirectXVertexBuffer drawnA(GFXFVF_XYZ, nullptr, 0), drawnB(GFXFVF_XYZ | GFXFVF_TEX1, nullptr, 0);
    cDirectXIndexBuffer indicesA, indicesB;
    std::atomic<bool> loaderDone{false};
    std::thread loader([&] {
        for (int i = 0; i < 2000; ++i) {
            cDirectXVertexBuffer vertices(GFXFVF_XYZ, nullptr, 0);
            vertices.Resize(4);
            vertices.SetFormat(GFXFVF_XYZ | GFXFVF_DIFFUSE, nullptr, 0);
            cDirectXIndexBuffer indices;
            indices.Resize(6);
        }
        loaderDone.store(true);
    });
    int frames = 0;
    while (!loaderDone.load() || frames < 2) {
        (frames % 2 ? drawnA : drawnB).Bind();
        (frames % 2 ? indicesA : indicesB).Bind();
        ++frames;
    }
    loader.join();
    // Whatever the loader did, the main thread's last binds are what is recorded.
    EXPECT_EQ(cDirectXVertexBuffer::GetBound(), frames % 2 ? &drawnB : &drawnA);
    EXPECT_EQ(cDirectXIndexBuffer::GetBound(), frames % 2 ? &indicesB : &indicesA);
}

TEST(RenderThreads, MaterialsMadeOnAnotherThreadInternBlocksWhileTheMainThreadLooksThemUp) {
    SingletoneBase::DestroyAll();
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    std::atomic<bool> loaderDone{false};
    std::thread loader([&] {
        for (int i = 0; i < 300; ++i) {
            cMaterial material;
            material.AddStage().SetAddress(i % 3, i % 5);
            material.SetBlendMode(i % 3);
            cSamplerState sampler;
            sampler.filter = i; // a new block each time: the table grows
            graphics->GetSamplerState(sampler);
        }
        loaderDone.store(true);
    });
    cBlendState disabled;
    const cBlendState* first = graphics->GetBlendState(disabled);
    int mismatches = 0;
    for (int n = 0; !loaderDone.load() || n < 2; ++n) {
        cBlendState additive;
        additive.enabled = true;
        additive.destBlend = GFXBLEND_ONE + n % 7;
        graphics->GetBlendState(additive);
        mismatches += graphics->GetBlendState(disabled) != first;
    }
    loader.join();
    EXPECT_EQ(mismatches, 0);
    SingletoneBase::DestroyAll();
}

TEST(RenderThreads, TextureLoadersReadTheDefaultFormatWhileTheMainThreadSwitchesIt) {
    SingletoneBase::DestroyAll();
    cDirectXGraphics* graphics = cDirectXGraphics::Instance();
    std::atomic<bool> loaderDone{false};
    std::atomic<int> unknown{0};
    std::thread loader([&] {
        for (int i = 0; i < 2000; ++i) {
            const int format = GetDefaultTextureFormat();
            if (format != kPixelA8R8G8B8 && format != kPixelDXT3)
                unknown.fetch_add(1);
        }
        loaderDone.store(true);
    });
    for (int n = 0; !loaderDone.load() || n < 2; ++n)
        graphics->SetHighQualityTextures(n % 2 == 0);
    loader.join();
    EXPECT_EQ(unknown.load(), 0);
    SingletoneBase::DestroyAll();
}

namespace {
// A texture resource whose load makes a render target: its deletion shows
// in the device-resource list.
class cHeldTexture : public cResourceTexture {
public:
    cHeldTexture() : cResourceTexture("held", cResourceSource()) {}
    bool Load() override {
        SetTexture(CreateScreenRenderTarget());
        return GetTexture() != nullptr;
    }
    const char* GetTypeName() const override { return "held"; }
};
} // namespace

TEST(RenderThreads, ATextureDroppedOnAnotherThreadLeavesTheStageCachesToTheMainThread) {
    SingletoneBase::DestroyAll();
    void* window = GfxCreateHiddenWindow(32, 32);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::CreateWindowedDevice(window, 32, 32));
    cDirectXGraphics* g = cDirectXGraphics::Instance();
    std::unique_ptr<cDirectXTexture> other(CreateWhiteTexture());
    {
        cHeldTexture resource;
        ASSERT_TRUE(resource.Load());
        cDirectXTexture* held = resource.GetTexture();
        const size_t listed = GetDeviceResourceCount();
        g->BeginFrame();
        held->Bind(0);
        // The loading thread drops the last reference while this thread binds other stages.
        std::atomic<bool> loaderDone{false};
        std::thread loader([&] {
            resource.Unload();
            loaderDone.store(true);
        });
        for (int n = 0; !loaderDone.load() || n < 2; ++n) {
            other->Bind(1 + n % 7);
            UnbindTexture(1 + n % 7);
        }
        loader.join();
        EXPECT_EQ(resource.GetTexture(), nullptr);
        // Still bound and alive: only this thread takes it off its stage and deletes it.
        EXPECT_EQ(g->GetBoundTexture(0), held);
        EXPECT_EQ(g->GetDevice()->GetTexture(0), held->GetGfxTexture());
        EXPECT_EQ(GetDeviceResourceCount(), listed);
        g->EndFrame();
        g->BeginFrame();
        EXPECT_EQ(GetDeviceResourceCount(), listed - 1);
        EXPECT_EQ(g->GetBoundTexture(0), nullptr);
        EXPECT_EQ(g->GetDevice()->GetTexture(0), nullptr);
        g->EndFrame();
    }
    other.reset();
    SingletoneBase::DestroyAll();
    GfxDestroyWindow(window);
}
