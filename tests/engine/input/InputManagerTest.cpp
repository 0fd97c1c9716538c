#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/window/EventListeners.h"
#include "engine/input/InputManager.h"

namespace {

// Events travel the way the window's pump sends them: into SDL's queue,
// then out through the listeners.
class InputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
        input = cInputManager::Instance();
        ASSERT_TRUE(input->Init(false));
    }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        SDL_Quit();
    }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            DispatchSdlEvent(event);
    }
    static void Key(SDL_Scancode scancode, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        Push(e);
    }
    static void Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        Push(e);
    }
    static void Button(Uint8 button, bool down, int x = 10, int y = 20) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    static void Move(int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        Push(e);
    }
    static void Wheel(int notches, bool flipped = false) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = notches;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        Push(e);
    }
    void Frame() {
        Pump();
        input->Update(0.016f);
    }
    std::u16string Typed() const {
        std::u16string out = u"unchanged";
        const bool any = input->GetTypedText(out);
        EXPECT_EQ(any, !out.empty());
        return out;
    }

    // "p" pressed, "h" held, "r" released, "-" up and unchanged.
    static std::string State(const cKeyStateBuffer& record, int entry) {
        if (record.IsPressed(entry))
            return record.IsDown(entry) ? "p" : "?";
        if (record.IsReleased(entry))
            return record.IsDown(entry) ? "?" : "r";
        return record.IsDown(entry) ? "h" : "-";
    }

    cInputManager* input = nullptr;
};

TEST_F(InputTest, KeyGoesThroughPressedHeldReleased) {
    std::string seen;
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    seen += State(input->Keyboard(), kKeyEscape);
    EXPECT_EQ(input->Keyboard().Current()[kKeyEscape], 0x80);
    Frame();
    seen += State(input->Keyboard(), kKeyEscape);
    Key(SDL_SCANCODE_ESCAPE, false);
    Frame();
    seen += State(input->Keyboard(), kKeyEscape);
    Frame();
    seen += State(input->Keyboard(), kKeyEscape);
    EXPECT_EQ(seen, "phr-");
}

TEST_F(InputTest, RepeatEventsDoNotPressAgain) {
    Key(SDL_SCANCODE_LEFT, true);
    Frame();
    Key(SDL_SCANCODE_LEFT, true, true);
    Key(SDL_SCANCODE_LEFT, true, true);
    Frame();
    EXPECT_EQ(State(input->Keyboard(), kKeyLeft), "h");
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameAreBothSeen) {
    Key(SDL_SCANCODE_F1, true);
    Key(SDL_SCANCODE_F1, false);
    Button(SDL_BUTTON_LEFT, true);
    Button(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_EQ(State(input->Keyboard(), kKeyF1), "p");
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseLeft), "p");
    Frame();
    EXPECT_EQ(State(input->Keyboard(), kKeyF1), "r");
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseLeft), "r");
    Frame();
    EXPECT_EQ(State(input->Keyboard(), kKeyF1), "-");
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseLeft), "-");
}

TEST_F(InputTest, ReleaseAndPressAgainWithinOneFrameStaysDown) {
    Key(SDL_SCANCODE_V, true);
    Frame();
    Key(SDL_SCANCODE_V, false);
    Key(SDL_SCANCODE_V, true);
    Frame();
    EXPECT_EQ(State(input->Keyboard(), kKeyV), "h");
}

TEST_F(InputTest, EitherKeyOfAPairSetsItsGroup) {
    struct Case {
        SDL_Scancode scancode;
        int group;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, cInputManager::kGroupEnter}, {SDL_SCANCODE_KP_ENTER, cInputManager::kGroupEnter},
        {SDL_SCANCODE_LALT, cInputManager::kGroupAlt},     {SDL_SCANCODE_RALT, cInputManager::kGroupAlt},
        {SDL_SCANCODE_LCTRL, cInputManager::kGroupCtrl},   {SDL_SCANCODE_RCTRL, cInputManager::kGroupCtrl},
        {SDL_SCANCODE_LSHIFT, cInputManager::kGroupShift}, {SDL_SCANCODE_RSHIFT, cInputManager::kGroupShift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        Key(c.scancode, true);
        Frame();
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(input->KeyGroups().Current()[g], g == c.group ? 1 : 0) << "group " << g;
        EXPECT_TRUE(input->IsCodePressed((cInputManager::kRecordKeyGroups << 8) | c.group));
        Key(c.scancode, false);
        Frame();
        EXPECT_EQ(State(input->KeyGroups(), c.group), "r");
    }
}

TEST_F(InputTest, GroupStaysHeldWhileTheOtherKeyOfThePairIsDown) {
    Key(SDL_SCANCODE_LSHIFT, true);
    Frame();
    Key(SDL_SCANCODE_RSHIFT, true);
    Key(SDL_SCANCODE_LSHIFT, false);
    Frame();
    EXPECT_EQ(State(input->KeyGroups(), cInputManager::kGroupShift), "h");
}

TEST_F(InputTest, MouseButtonsTakeTheEngineOrder) {
    struct Case {
        Uint8 sdlButton;
        int slot;
    };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, cInputManager::kMouseLeft},
        {SDL_BUTTON_RIGHT, cInputManager::kMouseRight},
        {SDL_BUTTON_MIDDLE, cInputManager::kMouseMiddle},
        {SDL_BUTTON_X1, cInputManager::kMouseFourth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sdlButton));
        Button(c.sdlButton, true);
        Frame();
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(input->MouseButtons().Current()[b], b == c.slot ? 1 : 0) << "slot " << b;
        Button(c.sdlButton, false);
        Frame();
    }
    // The fifth button has no slot and must not disturb the others.
    Button(SDL_BUTTON_X2, true);
    Frame();
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(input->MouseButtons().Current()[b], 0);
}

TEST_F(InputTest, MotionAddsUpPerUpdateAndTheCursorFollows) {
    Move(100, 50, 3, -2);
    Move(104, 49, 4, -1);
    Frame();
    EXPECT_EQ(input->GetMouseX(), 7.0f);
    EXPECT_EQ(input->GetMouseY(), -3.0f);
    EXPECT_EQ(input->GetCursorX(), 104.0f);
    EXPECT_EQ(input->GetCursorY(), 49.0f);
    EXPECT_EQ(input->GetCursorZ(), 0.0f);
    Frame();
    EXPECT_EQ(input->GetMouseX(), 0.0f);
    EXPECT_EQ(input->GetMouseY(), 0.0f);
    EXPECT_EQ(input->GetCursorX(), 104.0f);
    Button(SDL_BUTTON_LEFT, true, 300, 200);
    Frame();
    EXPECT_EQ(input->GetCursorX(), 300.0f);
    EXPECT_EQ(input->GetCursorY(), 200.0f);
}

TEST_F(InputTest, WheelCountsOneHundredTwentyPerNotch) {
    struct Case {
        int notches;
        bool flipped;
        float expected;
    };
    const Case cases[] = {{1, false, 120.0f}, {-1, false, -120.0f}, {3, false, 360.0f}, {1, true, -120.0f}};
    for (const Case& c : cases) {
        Wheel(c.notches, c.flipped);
        Frame();
        EXPECT_EQ(input->GetMouseWheel(), c.expected) << c.notches << (c.flipped ? " flipped" : "");
    }
    Wheel(1);
    Wheel(1);
    Frame();
    EXPECT_EQ(input->GetMouseWheel(), 240.0f);
    Frame();
    EXPECT_EQ(input->GetMouseWheel(), 0.0f);
}

TEST_F(InputTest, HeldKeyTypesInEveryUpdateUntilReleased) {
    Key(SDL_SCANCODE_LSHIFT, true);
    Key(SDL_SCANCODE_A, true);
    Text("A");
    Frame();
    EXPECT_EQ(Typed(), u"A");
    EXPECT_TRUE(input->KeyGroups().IsDown(cInputManager::kGroupShift));
    Frame();
    EXPECT_EQ(Typed(), u"A");
    Key(SDL_SCANCODE_A, false);
    Frame();
    EXPECT_EQ(Typed(), u"");
}

TEST_F(InputTest, TypedTextFollowsTheLatestRepeat) {
    Key(SDL_SCANCODE_A, true);
    Text("a");
    Frame();
    EXPECT_EQ(Typed(), u"a");
    // Shift pressed while A is held: the next repeat types the capital.
    Key(SDL_SCANCODE_LSHIFT, true);
    Key(SDL_SCANCODE_A, true, true);
    Text("A");
    Frame();
    EXPECT_EQ(Typed(), u"A");
}

TEST_F(InputTest, SeveralHeldKeysTypeInKeyCodeOrder) {
    Key(SDL_SCANCODE_W, true); // code 0x11
    Text("w");
    Key(SDL_SCANCODE_Q, true); // code 0x10
    Text("q");
    Key(SDL_SCANCODE_LSHIFT, true);
    Key(SDL_SCANCODE_1, true); // code 0x02
    Text("!");
    Frame();
    EXPECT_EQ(Typed(), u"!qw");
}

TEST_F(InputTest, TapWithinOneFrameTypesOnce) {
    Key(SDL_SCANCODE_B, true);
    Text("\xc3\xa9");
    Key(SDL_SCANCODE_B, false);
    Frame();
    EXPECT_EQ(Typed(), u"\u00e9");
    Frame();
    EXPECT_EQ(Typed(), u"");
}

TEST_F(InputTest, TextWithoutAKeyIsTypedOnce) {
    Text("\xd7\xa9\xd7\x9c");
    Frame();
    EXPECT_EQ(Typed(), u"\u05e9\u05dc");
    Frame();
    EXPECT_EQ(Typed(), u"");
}

TEST_F(InputTest, KeysThatTypeNothingGiveNoText) {
    Key(SDL_SCANCODE_LEFT, true);
    Frame();
    std::u16string out = u"stale";
    EXPECT_FALSE(input->GetTypedText(out));
    EXPECT_TRUE(out.empty());
}

TEST_F(InputTest, NothingNewIsReadWhileInactive) {
    Button(SDL_BUTTON_RIGHT, true);
    Frame();
    ASSERT_EQ(State(input->MouseButtons(), cInputManager::kMouseRight), "p");

    input->SetActive(false);
    Key(SDL_SCANCODE_ESCAPE, true);
    Text("x");
    Button(SDL_BUTTON_LEFT, true);
    Button(SDL_BUTTON_LEFT, false);
    Button(SDL_BUTTON_RIGHT, false);
    Move(5, 5, 9, 9);
    Wheel(2);
    Frame();
    EXPECT_EQ(State(input->Keyboard(), kKeyEscape), "-");
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseLeft), "-");
    // The button stays as it was while inactive.
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseRight), "h");
    EXPECT_EQ(input->GetMouseX(), 0.0f);
    EXPECT_EQ(input->GetMouseWheel(), 0.0f);
    EXPECT_EQ(Typed(), u"");

    // Back again: the release made while away shows, nothing stays stuck,
    // the click made while away is gone, and a key still down is down.
    input->SetActive(true);
    Frame();
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseRight), "r");
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseLeft), "-");
    EXPECT_EQ(State(input->Keyboard(), kKeyEscape), "p");
    EXPECT_EQ(Typed(), u"");
}

TEST_F(InputTest, PackedKeyCodes) {
    Key(SDL_SCANCODE_RIGHT, true);
    Key(SDL_SCANCODE_KP_ENTER, true);
    Frame();
    EXPECT_TRUE(input->IsCodePressed(kKeyRight));
    EXPECT_TRUE(input->IsCodeDown(0x100));
    EXPECT_FALSE(input->IsCodePressed(kKeyLeft));
    EXPECT_FALSE(input->IsCodeDown(cInputManager::kNoKeyRecord << 8));
    EXPECT_FALSE(input->IsCodeDown((9 << 8) | 1));
    Key(SDL_SCANCODE_RIGHT, false);
    Frame();
    EXPECT_TRUE(input->IsCodeReleased(kKeyRight));
    EXPECT_TRUE(input->IsCodeDown(0x100));
    EXPECT_FALSE(input->IsCodePressed(0x100));
}

TEST(InputManagerUninitialised, UpdateChangesNothing) {
    cInputManager* input = cInputManager::Instance();
    ASSERT_FALSE(input->IsInitialised());
    EXPECT_TRUE(input->Update(0.0f));
    for (int r = 0; r < cInputManager::kRecordCount; ++r)
        for (int e = 0; e < cKeyStateBuffer::kSize; ++e)
            ASSERT_FALSE(input->GetRecord(r).IsDown(e) || input->GetRecord(r).IsReleased(e)) << r << "/" << e;
    std::u16string out;
    EXPECT_FALSE(input->GetTypedText(out));
    SingletoneBase::DestroyAll();
}

} // namespace
