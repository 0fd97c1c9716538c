/*
 * Drives the input manager through a virtual controller and checks what the game side then sees.
 * The axis scaling is tested by itself as a pure function. The fixture tests set raw buttons and
 * axes, call Update once to sample them, and read the pad record and stick values. Press and
 * release are edges between two successive updates, so the number and order of Update calls is
 * part of each check.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputManager.h"
#include "platform/window/InputInjection.h"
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
    // The range left after the dead zone is stretched over the full scale: 16384 is 0.5 of full
    // travel, and (0.5 - 0.1) / 0.9 * 10 gives about 4.4445.
    for (const Case& c : cases)
        EXPECT_NEAR(cSdlPadReader::ScaleAxis(c.raw), c.expected, 1e-3f) << c.raw;
}

// A virtual controller stands in for a real one.
class Pads : public testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        ASSERT_TRUE(m_pad.IsReady(&reason)) << reason;
    }
    // The input manager lets go of the controller before it is detached.
    void TearDown() override { SingletoneBase::DestroyAll(); }
    // Starts the input manager with controllers on.
    cInputManager* Init() {
        // EXPECT is used here because ASSERT returns without a value and so cannot stand in a
        // function that returns a pointer.
        cInputManager* input = cInputManager::Instance();
        EXPECT_TRUE(input->Init(true));
        EXPECT_EQ(input->GetPadCount(), 1);
        return input;
    }

    cVirtualPad m_pad{2, 4};
};

TEST_F(Pads, ControllerButtonsAndSticksFillTheirRecord) {
    cInputManager* input = Init();

    m_pad.SetButton(2, true);
    m_pad.SetAxis(0, 32767);
    m_pad.SetAxis(1, -32768);
    input->Update(0.0f);
    const cKeyStateBuffer& pad = input->GetRecord(cInputManager::kRecordFirstPad);
    EXPECT_EQ(pad.Current()[2], 0x80);
    EXPECT_TRUE(pad.IsPressed(2));
    EXPECT_FALSE(pad.IsDown(0));
    EXPECT_NEAR(input->GetPadX(0), 10.0f, 1e-3f);
    EXPECT_NEAR(input->GetPadY(0), -10.0f, 1e-3f);

    m_pad.SetButton(2, false);
    m_pad.SetAxis(0, 0);
    input->Update(0.0f);
    EXPECT_TRUE(pad.IsReleased(2));
    EXPECT_EQ(input->GetPadX(0), 0.0f);
    // Only one controller: the other records stay empty.
    EXPECT_FALSE(input->GetRecord(cInputManager::kRecordFirstPad + 1).IsDown(2));
}

TEST_F(Pads, AnUnpluggedControllerKeepsItsButtonsWithoutPressingThemAgain) {
    cInputManager* input = Init();

    m_pad.SetButton(1, true);
    input->Update(0.0f);
    const cKeyStateBuffer& pad = input->GetRecord(cInputManager::kRecordFirstPad);
    ASSERT_TRUE(pad.IsPressed(1));

    m_pad.Unplug();
    // The first update must turn the press into a plain hold, and the second shows that no late
    // edge follows.
    for (int update = 0; update < 2; ++update) {
        input->Update(0.0f);
        EXPECT_TRUE(pad.IsDown(1)) << "update " << update;
        EXPECT_FALSE(pad.IsPressed(1)) << "update " << update;
        EXPECT_FALSE(pad.IsReleased(1)) << "update " << update;
    }
}

TEST_F(Pads, NoControllersWhenNotAsked) {
    // The fixture's virtual controller is attached here too, so the zero count comes from
    // Init(false).
    cInputManager* input = cInputManager::Instance();
    ASSERT_TRUE(input->Init(false));
    EXPECT_EQ(input->GetPadCount(), 0);
}

} // namespace
