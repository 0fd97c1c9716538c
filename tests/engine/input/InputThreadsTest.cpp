#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/input/InputManager.h"
#include "platform/window/InputInjection.h"

namespace {

// Events may be dispatched from a thread other than the one that samples
// (the window system's event watchers run on the pushing thread): nothing
// may be lost or counted twice.
TEST(InputThreads, EventsFromAnotherThreadAreCountedOnce) {
    cInputManager* input = cInputManager::Instance();
    ASSERT_TRUE(input->Init(false));
    constexpr int kEvents = 2000;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        cInputInjector events(cInputInjector::eDelivery::kDirect);
        for (int i = 0; i < kEvents; ++i) {
            events.Wheel(1);
            events.Motion(0, 0, 2, 0);
        }
        done = true;
    });
    double wheel = 0.0;
    double motion = 0.0;
    while (!done.load()) {
        input->Update(0.0f);
        wheel += input->GetMouseWheel();
        motion += input->GetMouseX();
    }
    sender.join();
    input->Update(0.0f);
    wheel += input->GetMouseWheel();
    motion += input->GetMouseX();
    EXPECT_EQ(wheel, 120.0 * kEvents);
    EXPECT_EQ(motion, 2.0 * kEvents);
    SingletoneBase::DestroyAll();
}

} // namespace
