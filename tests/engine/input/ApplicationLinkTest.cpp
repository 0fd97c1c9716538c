#include <gtest/gtest.h>

#include "engine/application/Win32Application.h"
#include "engine/input/InputManager.h"
#include "platform/window/InputInjection.h"

namespace {

void PushButton(eMouseButton button, bool down) {
    cInputInjector(cInputInjector::eDelivery::kDirect).Button(button, down);
}

class InputWithApplication : public testing::Test {
protected:
    void SetUp() override {
        app = cWin32Application::Instance();
        input = cInputManager::Instance();
        ASSERT_TRUE(input->Init(false));
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    cWin32Application* app = nullptr;
    cInputManager* input = nullptr;
};

TEST_F(InputWithApplication, FollowsTheApplicationsActiveState) {
    EXPECT_EQ(app->GetActivationListenerCount(), 1u);
    EXPECT_TRUE(input->IsActive());
    app->NotifyActive(false);
    EXPECT_FALSE(input->IsActive());
    PushButton(eMouseButton::kLeft, true);
    input->Update(0.0f);
    EXPECT_FALSE(input->MouseButtons().IsDown(cInputManager::kMouseLeft));
    app->NotifyActive(true);
    EXPECT_TRUE(input->IsActive());
    PushButton(eMouseButton::kLeft, false);
    PushButton(eMouseButton::kLeft, true);
    input->Update(0.0f);
    EXPECT_TRUE(input->MouseButtons().IsPressed(cInputManager::kMouseLeft));
}

TEST_F(InputWithApplication, CursorIsTheApplicationsMousePosition) {
    sWindowMessage move;
    move.type = eWindowMessage::kMouseMove;
    move.x = 321;
    move.y = 123;
    app->HandleMessage(move);
    input->Update(0.0f);
    EXPECT_EQ(input->GetCursorX(), 321.0f);
    EXPECT_EQ(input->GetCursorY(), 123.0f);
    EXPECT_EQ(input->GetCursorZ(), 0.0f);
}

// Another part of the program (the sound manager) may make the application
// while the events reach the input manager from another pump: until its
// window sees the pointer, the events say where the cursor is.
TEST_F(InputWithApplication, ThePointerTheApplicationNeverSawComesFromTheEvents) {
    cInputInjector(cInputInjector::eDelivery::kDirect).Motion(153, 77, 0, 0);
    input->Update(0.0f);
    EXPECT_EQ(input->GetCursorX(), 153.0f);
    EXPECT_EQ(input->GetCursorY(), 77.0f);
    sWindowMessage move;
    move.type = eWindowMessage::kMouseMove;
    move.x = 321;
    move.y = 123;
    app->HandleMessage(move);
    cInputInjector(cInputInjector::eDelivery::kDirect).Motion(10, 20, 0, 0);
    input->Update(0.0f);
    EXPECT_EQ(input->GetCursorX(), 321.0f) << "then the window's";
    EXPECT_EQ(input->GetCursorY(), 123.0f);
}

// Created between the application and the input manager, so it is
// destroyed after the input manager and before the application: it sees
// what the input manager left behind.
class cListenerWitness : public Singletone<cListenerWitness> {
public:
    static inline int listenersSeen = -1;
    ~cListenerWitness() override {
        if (cWin32Application* app = cWin32Application::InstanceIfCreated())
            listenersSeen = static_cast<int>(app->GetActivationListenerCount());
    }

private:
    friend class Singletone<cListenerWitness>;
    cListenerWitness() = default;
};

TEST(InputAndApplicationLifetime, TheListenerGoesWithTheInputManager) {
    cWin32Application* app = cWin32Application::Instance();
    cListenerWitness::Instance();
    cInputManager::Instance()->Init(false);
    ASSERT_EQ(app->GetActivationListenerCount(), 1u);
    SingletoneBase::DestroyAll();
    EXPECT_EQ(cListenerWitness::listenersSeen, 0);
}

} // namespace
