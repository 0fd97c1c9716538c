// Mesh scenes load on the loading thread: their vertex and index buffers are
// made, sized and dropped there while the main thread binds buffers for its
// frames. The bound-buffer record both sides consult must stay consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DirectXIndexBuffer.h"
#include "DirectXVertexBuffer.h"
#include "GfxTypes.h"

TEST(BufferThreads, BuffersMadeAndDroppedOnAnotherThreadWhileTheMainThreadBinds) {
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
