#include <gtest/gtest.h>

#include <SDL.h>

#include "InputManager.h"
#include "InputPads.h"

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
TEST(Pads, ControllerButtonsAndSticksFillTheirRecord) {
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* handle = SDL_JoystickOpen(device);
    ASSERT_NE(handle, nullptr) << SDL_GetError();

    cInputManager* input = cInputManager::Instance();
    ASSERT_TRUE(input->Init(true));
    ASSERT_EQ(input->GetPadCount(), 1);

    SDL_JoystickSetVirtualButton(handle, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(handle, 0, 32767);
    SDL_JoystickSetVirtualAxis(handle, 1, -32768);
    input->Update(0.0f);
    const cKeyStateBuffer& pad = input->GetRecord(cInputManager::kRecordFirstPad);
    EXPECT_EQ(pad.Current()[2], 0x80);
    EXPECT_TRUE(pad.IsPressed(2));
    EXPECT_FALSE(pad.IsDown(0));
    EXPECT_NEAR(input->GetPadX(0), 10.0f, 1e-3f);
    EXPECT_NEAR(input->GetPadY(0), -10.0f, 1e-3f);

    SDL_JoystickSetVirtualButton(handle, 2, SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(handle, 0, 0);
    input->Update(0.0f);
    EXPECT_TRUE(pad.IsReleased(2));
    EXPECT_EQ(input->GetPadX(0), 0.0f);
    // Only one controller: the other records stay empty.
    EXPECT_FALSE(input->GetRecord(cInputManager::kRecordFirstPad + 1).IsDown(2));

    SingletoneBase::DestroyAll();
    SDL_JoystickClose(handle);
    SDL_JoystickDetachVirtual(device);
    SDL_Quit();
}

TEST(Pads, AnUnpluggedControllerKeepsItsButtonsWithoutPressingThemAgain) {
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* handle = SDL_JoystickOpen(device);
    ASSERT_NE(handle, nullptr) << SDL_GetError();
    cInputManager* input = cInputManager::Instance();
    ASSERT_TRUE(input->Init(true));
    ASSERT_EQ(input->GetPadCount(), 1);

    SDL_JoystickSetVirtualButton(handle, 1, SDL_PRESSED);
    input->Update(0.0f);
    const cKeyStateBuffer& pad = input->GetRecord(cInputManager::kRecordFirstPad);
    ASSERT_TRUE(pad.IsPressed(1));

    SDL_JoystickDetachVirtual(device);
    for (int update = 0; update < 2; ++update) {
        input->Update(0.0f);
        EXPECT_TRUE(pad.IsDown(1)) << "update " << update;
        EXPECT_FALSE(pad.IsPressed(1)) << "update " << update;
        EXPECT_FALSE(pad.IsReleased(1)) << "update " << update;
    }

    SingletoneBase::DestroyAll();
    SDL_JoystickClose(handle);
    SDL_Quit();
}

TEST(Pads, NoControllersWhenNotAsked) {
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    cInputManager* input = cInputManager::Instance();
    ASSERT_TRUE(input->Init(false));
    EXPECT_EQ(input->GetPadCount(), 0);
    SingletoneBase::DestroyAll();
    SDL_JoystickDetachVirtual(device);
    SDL_Quit();
}

} // namespace
