#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/InputManager.h"
#include "platform/window/InputPads.h"

namespace {

TEST(PadAxis, ScalesToTenWithATenthDeadZone) {
    struct Case {
        int raw;
        float expected;
    };
    const Case cases[] = {
        {0, 0.0f},         {3000, 0.0f},       {-3000, 0.0f},    {32767, 10.0f},
        {-32768, -10.0f},  {16384, 4.4445f},   {-16384, -4.4445f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cSdlPadReader::ScaleAxis(c.raw), c.expected, 1e-3f) << c.raw;
}

// A virtual controller stands in for a real one.
class Pads : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        m_device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        ASSERT_GE(m_device, 0) << SDL_GetError();
    }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        if (m_handle)
            SDL_JoystickClose(m_handle);
        if (m_device >= 0)
            SDL_JoystickDetachVirtual(m_device);
        SDL_Quit();
    }
    // Opens the controller and starts the input manager with controllers on.
    cInputManager* OpenAndInit() {
        m_handle = SDL_JoystickOpen(m_device);
        EXPECT_NE(m_handle, nullptr) << SDL_GetError();
        cInputManager* input = cInputManager::Instance();
        EXPECT_TRUE(input->Init(true));
        EXPECT_EQ(input->GetPadCount(), 1);
        return input;
    }
    void Unplug() {
        SDL_JoystickDetachVirtual(m_device);
        m_device = -1;
    }

    int m_device = -1;
    SDL_Joystick* m_handle = nullptr;
};

TEST_F(Pads, ControllerButtonsAndSticksFillTheirRecord) {
    cInputManager* input = OpenAndInit();
    ASSERT_NE(m_handle, nullptr);

    SDL_JoystickSetVirtualButton(m_handle, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(m_handle, 0, 32767);
    SDL_JoystickSetVirtualAxis(m_handle, 1, -32768);
    input->Update(0.0f);
    const cKeyStateBuffer& pad = input->GetRecord(cInputManager::kRecordFirstPad);
    EXPECT_EQ(pad.Current()[2], 0x80);
    EXPECT_TRUE(pad.IsPressed(2));
    EXPECT_FALSE(pad.IsDown(0));
    EXPECT_NEAR(input->GetPadX(0), 10.0f, 1e-3f);
    EXPECT_NEAR(input->GetPadY(0), -10.0f, 1e-3f);

    SDL_JoystickSetVirtualButton(m_handle, 2, SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(m_handle, 0, 0);
    input->Update(0.0f);
    EXPECT_TRUE(pad.IsReleased(2));
    EXPECT_EQ(input->GetPadX(0), 0.0f);
    // Only one controller: the other records stay empty.
    EXPECT_FALSE(input->GetRecord(cInputManager::kRecordFirstPad + 1).IsDown(2));
}

TEST_F(Pads, AnUnpluggedControllerKeepsItsButtonsWithoutPressingThemAgain) {
    cInputManager* input = OpenAndInit();
    ASSERT_NE(m_handle, nullptr);

    SDL_JoystickSetVirtualButton(m_handle, 1, SDL_PRESSED);
    input->Update(0.0f);
    const cKeyStateBuffer& pad = input->GetRecord(cInputManager::kRecordFirstPad);
    ASSERT_TRUE(pad.IsPressed(1));

    Unplug();
    for (int update = 0; update < 2; ++update) {
        input->Update(0.0f);
        EXPECT_TRUE(pad.IsDown(1)) << "update " << update;
        EXPECT_FALSE(pad.IsPressed(1)) << "update " << update;
        EXPECT_FALSE(pad.IsReleased(1)) << "update " << update;
    }
}

TEST_F(Pads, NoControllersWhenNotAsked) {
    cInputManager* input = cInputManager::Instance();
    ASSERT_TRUE(input->Init(false));
    EXPECT_EQ(input->GetPadCount(), 0);
}

} // namespace
