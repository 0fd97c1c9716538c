// A mesh file's buffers are shared: the loading thread reads them (copies
// of vertices for animated meshes) while the main thread draws them.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/platform/gfx/GfxTestUtil.h"

using gfxtest::DeviceTest;

TEST_F(DeviceTest, ReadersOnAnotherThreadHoldBackNoDrawOfTheSharedBuffer) {
    PlainState();
    DrawRect(0, 0, 4, 4, 0xFF00FF00);
    // DrawRect left its vertex buffer bound, so this is the very buffer that the draws below use.
    std::shared_ptr<cGfxVertexBuffer> shared = m_device->GetStreamSource();
    ASSERT_NE(shared, nullptr);
    std::vector<uint8_t> expected(shared->Data(), shared->Data() + shared->GetSize());
    const GfxStats before = m_device->GetStats();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, wrongReads{0};
    std::thread loader([&] {
        std::vector<uint8_t> copy(expected.size());
        while (!stop.load()) {
            void* p = nullptr;
            // A refused lock is retried and not counted in reads.
            if (shared->Lock(0, 0, &p, GFXLOCK_READONLY) != GFX_OK)
                continue;
            std::memcpy(copy.data(), p, copy.size());
            shared->Unlock();
            wrongReads += copy != expected;
            ++reads;
        }
    });
    int draws = 0;
    // Runs until there are at least 200 draws and 50 finished reads, so the two kinds of access
    // really overlap.
    while (draws < 200 || reads.load() < 50) {
        m_device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        ++draws;
    }
    stop.store(true);
    // The thread captures locals by reference, so it must end before they are checked or
    // destroyed.
    loader.join();

    const GfxStats& after = m_device->GetStats();
    EXPECT_EQ(after.rejectedDraws, before.rejectedDraws);
    EXPECT_EQ(after.drawCalls, before.drawCalls + static_cast<uint64_t>(draws));
    // Neither the read-only locks nor the repeated draws may cause the unchanged buffer to be
    // uploaded again.
    EXPECT_EQ(after.bufferUploads, before.bufferUploads);
    EXPECT_EQ(wrongReads.load(), 0);
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
}
