/*
 * Feeds made-up window events to the input manager and checks what each update makes of them, from
 * key and button states to cursor, wheel and typed text. A test queues events through the
 * fixture's helpers, calls Frame to deliver them and update the manager, and only then reads the
 * result. Pressed and released states, motion, wheel and text belong to a single update, so the
 * number of Frame calls is part of what a test expects. The manager is a singleton that is
 * destroyed after each test, which keeps held keys from leaking into the next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/InputManager.h"
#include "platform/window/InputInjection.h"
#include "platform/window/InputKeys.h"
#include "platform/window/ScancodeTable.h"

namespace {

// Events travel the way the window's pump sends them: into the window
// system's queue, then out through the listeners.
class InputTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the manager
    // without checking it again.
    void SetUp() override {
        ASSERT_TRUE(m_events.IsReady());
        input = cInputManager::Instance();
        ASSERT_TRUE(input->Init(false));
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // Keys by the key code the engine reads; the scancode that gives it is sent.
    void Key(unsigned char key, bool down, bool repeat = false) {
        // ASSERT leaves only this helper, not the calling test: a key without a scancode is
        // reported as a failure and its event is not sent, but the test runs on. The cast prints
        // the key as a number instead of a character.
        ASSERT_NE(ScancodeFromKeyCode(key), 0) << int(key);
        m_events.Key(ScancodeFromKeyCode(key), down, repeat);
    }
    void Text(const char* utf8) { m_events.Text(utf8); }
    // A button event carries a pointer position too, and the cursor follows it, so a test that
    // checks the cursor must pass its own x and y.
    void Button(eMouseButton button, bool down, int x = 10, int y = 20) { m_events.Button(button, down, x, y); }
    void Move(int x, int y, int dx, int dy) { m_events.Motion(x, y, dx, dy); }
    void Wheel(int notches, bool flipped = false) { m_events.Wheel(notches, flipped); }
    // The pump has to come first: it hands the queued events to the manager, and Update then turns
    // them into this frame's state. The other way round, each event would show one frame late.
    void Frame() {
        m_events.Pump();
        input->Update(0.016f);
    }
    std::u16string Typed() const {
        // Starts non-empty so that a GetTypedText that returns false but leaves the string alone
        // fails the check below.
        std::u16string out = u"unchanged";
        const bool any = input->GetTypedText(out);
        EXPECT_EQ(any, !out.empty());
        return out;
    }

    // "p" pressed, "h" held, "r" released, "-" up and unchanged.
    static std::string State(const cKeyStateBuffer& record, int entry) {
        // A "?" stands for a contradiction, pressed but not down or released but still down, and
        // makes the caller's comparison fail.
        if (record.IsPressed(entry))
            return record.IsDown(entry) ? "p" : "?";
        if (record.IsReleased(entry))
            return record.IsDown(entry) ? "?" : "r";
        return record.IsDown(entry) ? "h" : "-";
    }

    cInputInjector m_events{cInputInjector::eDelivery::kQueued};
    // Not owned: the singleton registry destroys it in TearDown.
    cInputManager* input = nullptr;
};

TEST_F(InputTest, KeyGoesThroughPressedHeldReleased) {
    std::string seen;
    Key(kKeyEscape, true);
    Frame();
    seen += State(input->Keyboard(), kKeyEscape);
    // The keyboard record holds 0x80 for a key that is down, whereas the key groups and mouse
    // buttons hold 1.
    EXPECT_EQ(input->Keyboard().Current()[kKeyEscape], 0x80);
    Frame();
    seen += State(input->Keyboard(), kKeyEscape);
    Key(kKeyEscape, false);
    Frame();
    seen += State(input->Keyboard(), kKeyEscape);
    Frame();
    seen += State(input->Keyboard(), kKeyEscape);
    EXPECT_EQ(seen, "phr-");
}

TEST_F(InputTest, RepeatEventsDoNotPressAgain) {
    Key(kKeyLeft, true);
    Frame();
    Key(kKeyLeft, true, true);
    Key(kKeyLeft, true, true);
    Frame();
    EXPECT_EQ(State(input->Keyboard(), kKeyLeft), "h");
}

// One update can show only one change per entry, so a tap is spread over two: the press shows in
// the first frame, and the release in the second although no new event arrives then. Without this
// a quick tap would be lost, as the key is already up when Update runs.
TEST_F(InputTest, PressAndReleaseWithinOneFrameAreBothSeen) {
    Key(kKeyF1, true);
    Key(kKeyF1, false);
    Button(eMouseButton::kLeft, true);
    Button(eMouseButton::kLeft, false);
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

// The key was down at the last update and is down again at this one, so neither a release nor a
// second press is reported.
TEST_F(InputTest, ReleaseAndPressAgainWithinOneFrameStaysDown) {
    Key(kKeyV, true);
    Frame();
    Key(kKeyV, false);
    Key(kKeyV, true);
    Frame();
    EXPECT_EQ(State(input->Keyboard(), kKeyV), "h");
}

TEST_F(InputTest, EitherKeyOfAPairSetsItsGroup) {
    struct Case {
        unsigned char key;
        int group;
    };
    const Case cases[] = {
        {kKeyEnter, cInputManager::kGroupEnter}, {kKeyPadEnter, cInputManager::kGroupEnter},
        {kKeyLeftAlt, cInputManager::kGroupAlt},     {kKeyRightAlt, cInputManager::kGroupAlt},
        {kKeyLeftCtrl, cInputManager::kGroupCtrl},   {kKeyRightCtrl, cInputManager::kGroupCtrl},
        {kKeyLeftShift, cInputManager::kGroupShift}, {kKeyRightShift, cInputManager::kGroupShift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        Key(c.key, true);
        Frame();
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(input->KeyGroups().Current()[g], g == c.group ? 1 : 0) << "group " << g;
        EXPECT_TRUE(input->IsCodePressed((cInputManager::kRecordKeyGroups << 8) | c.group));
        // The group must be up again before the next case, or the second key of the same pair
        // would find it held and not pressed.
        Key(c.key, false);
        Frame();
        EXPECT_EQ(State(input->KeyGroups(), c.group), "r");
    }
}

// A group is down while either key of its pair is. Changing from left to right Shift within one
// frame therefore leaves no gap and gives no new press.
TEST_F(InputTest, GroupStaysHeldWhileTheOtherKeyOfThePairIsDown) {
    Key(kKeyLeftShift, true);
    Frame();
    Key(kKeyRightShift, true);
    Key(kKeyLeftShift, false);
    Frame();
    EXPECT_EQ(State(input->KeyGroups(), cInputManager::kGroupShift), "h");
}

TEST_F(InputTest, MouseButtonsTakeTheEngineOrder) {
    struct Case {
        eMouseButton button;
        int slot;
    };
    const Case cases[] = {
        {eMouseButton::kLeft, cInputManager::kMouseLeft},
        {eMouseButton::kRight, cInputManager::kMouseRight},
        {eMouseButton::kMiddle, cInputManager::kMouseMiddle},
        {eMouseButton::kFourth, cInputManager::kMouseFourth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        Button(c.button, true);
        Frame();
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(input->MouseButtons().Current()[b], b == c.slot ? 1 : 0) << "slot " << b;
        Button(c.button, false);
        Frame();
    }
    // The fifth button has no slot and must not disturb the others.
    Button(eMouseButton::kFifth, true);
    Frame();
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(input->MouseButtons().Current()[b], 0);
}

// Relative motion is summed over the frame, 3 + 4 = 7 and -2 - 1 = -3, while the cursor takes the
// last absolute position, (104, 49). A frame without events clears the motion but leaves the
// cursor where it was.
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
    // No motion event is sent here; the position in the button event alone moves the cursor.
    Button(eMouseButton::kLeft, true, 300, 200);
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
    // Two single notches in one frame add up to 2 * 120 = 240, and the next frame starts again
    // from 0.
    Wheel(1);
    Wheel(1);
    Frame();
    EXPECT_EQ(input->GetMouseWheel(), 240.0f);
    Frame();
    EXPECT_EQ(input->GetMouseWheel(), 0.0f);
}

// Text comes from the system's text events, not from key states. Each repeat is a key event
// flagged as such plus its own text, so two repeats in one frame give "aa".
TEST_F(InputTest, AHeldKeyTypesOnceAndAgainOnlyWithTheSystemsRepeat) {
    Key(kKeyLeftShift, true);
    Key(kKeyA, true);
    Text("A");
    Frame();
    EXPECT_EQ(Typed(), u"A");
    EXPECT_TRUE(input->KeyGroups().IsDown(cInputManager::kGroupShift));
    Frame();
    EXPECT_EQ(Typed(), u"") << "a held key is not typed again by the frames";
    // The system's repeat, Shift let go meanwhile: what the keyboard gives now.
    Key(kKeyLeftShift, false);
    Key(kKeyA, true, true);
    Text("a");
    Key(kKeyA, true, true);
    Text("a");
    Frame();
    EXPECT_EQ(Typed(), u"aa");
    Key(kKeyA, false);
    Frame();
    EXPECT_EQ(Typed(), u"");
}

// Letters typed at a pace: each key goes down every `everyMs` and stays
// down `holdMs`, frames come every `frameMs`. All of the text arrives, in
// the order it was typed, whether keys overlap or share a frame.
TEST_F(InputTest, TypedTextKeepsEveryLetterInTheOrderTyped) {
    const struct {
        const char* word;
        int everyMs, holdMs, frameMs;
    } cases[] = {
        {"Mia", 100, 130, 16},     // the next key goes down before the last is up
        {"Annabel", 40, 90, 16},   // three keys down at once, two letters a frame
        {"Annabel", 40, 60, 100},  // a slow frame: the whole word in one or two
        {"abba", 5, 3, 50},        // a tap and a press of the same key in one frame
    };
    // Setting bit 0x20 folds ASCII capitals to small letters, so 'M' and 'm' give the same key;
    // the case of a letter travels only in its text event.
    const auto keyOf = [](char c) -> unsigned char {
        switch (c | 0x20) {
        case 'a': return kKeyA;
        case 'b': return kKeyB;
        case 'e': return kKeyE;
        case 'i': return kKeyI;
        case 'l': return kKeyL;
        case 'm': return kKeyM;
        case 'n': return kKeyN;
        default: return 0;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " every " << c.everyMs << " ms");
        const std::string word = c.word;
        // Runs at least one frame past the last release. For "Mia" the last key goes up at 2 * 100
        // + 130 = 330 ms and the loop ends at 300 + 130 + 16 = 446.
        const int end = static_cast<int>(word.size()) * c.everyMs + c.holdMs + c.frameMs;
        std::u16string typed;
        for (int ms = 0; ms <= end; ++ms) {
            for (size_t i = 0; i < word.size(); ++i) {
                const unsigned char key = keyOf(word[i]);
                if (ms == static_cast<int>(i) * c.everyMs + c.holdMs)
                    Key(key, false);
                if (ms == static_cast<int>(i) * c.everyMs) {
                    // A doubled letter can go down while its first press is still held: in
                    // "Annabel" with a 90 ms hold, the first n lasts from 40 to 130 ms and the
                    // second starts at 80. That press is not flagged as a repeat, and its text
                    // must still arrive.
                    Key(key, true);
                    Text(word.substr(i, 1).c_str());
                }
            }
            // Events of this millisecond are sent before the frame, so the frame at 0 ms already
            // has the first letter. The text is collected after every frame because the next one
            // replaces it.
            if (ms % c.frameMs == 0) {
                Frame();
                typed += Typed();
            }
        }
        EXPECT_EQ(typed, std::u16string(word.begin(), word.end()));
    }
}

// The text decides what is typed, not the key: B is pressed, but the two UTF-8 bytes C3 A9 arrive
// as the single UTF-16 unit U+00E9. The release in the next frame adds no text.
TEST_F(InputTest, TapWithinOneFrameTypesOnce) {
    Key(kKeyB, true);
    Text("\xc3\xa9");
    Key(kKeyB, false);
    Frame();
    EXPECT_EQ(Typed(), u"\u00e9");
    Frame();
    EXPECT_EQ(Typed(), u"");
}

// One text event may bring several characters, here two of two bytes each, with no key going down
// at all.
TEST_F(InputTest, TextWithoutAKeyIsTypedOnce) {
    Text("\xd7\xa9\xd7\x9c");
    Frame();
    EXPECT_EQ(Typed(), u"\u05e9\u05dc");
    Frame();
    EXPECT_EQ(Typed(), u"");
}

TEST_F(InputTest, KeysThatTypeNothingGiveNoText) {
    Key(kKeyLeft, true);
    Frame();
    std::u16string out = u"stale";
    EXPECT_FALSE(input->GetTypedText(out));
    EXPECT_TRUE(out.empty());
}

TEST_F(InputTest, NothingNewIsReadWhileInactive) {
    Button(eMouseButton::kRight, true);
    Frame();
    ASSERT_EQ(State(input->MouseButtons(), cInputManager::kMouseRight), "p");

    input->SetActive(false);
    Key(kKeyEscape, true);
    Text("x");
    Button(eMouseButton::kLeft, true);
    Button(eMouseButton::kLeft, false);
    Button(eMouseButton::kRight, false);
    Move(5, 5, 9, 9);
    Wheel(2);
    // The queue is still pumped while the manager is inactive, so these events are used up here
    // and do not wait for its return.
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
    // Nothing is queued before this frame. The changes come from comparing the records, frozen
    // while away, with what is down now: the right button is up, so it is released, and Escape is
    // still down, so it counts as newly pressed.
    Frame();
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseRight), "r");
    EXPECT_EQ(State(input->MouseButtons(), cInputManager::kMouseLeft), "-");
    EXPECT_EQ(State(input->Keyboard(), kKeyEscape), "p");
    EXPECT_EQ(Typed(), u"");
}

// A packed code has the record number above the low byte and the entry within it. A plain key code
// thus means record 0, the keyboard, and 0x100 is entry 0 of record 1, which the keypad Enter sets
// through its group.
TEST_F(InputTest, PackedKeyCodes) {
    Key(kKeyRight, true);
    Key(kKeyPadEnter, true);
    Frame();
    EXPECT_TRUE(input->IsCodePressed(kKeyRight));
    EXPECT_TRUE(input->IsCodeDown(0x100));
    EXPECT_FALSE(input->IsCodePressed(kKeyLeft));
    // The no-key record and the record number 9 simply answer false.
    EXPECT_FALSE(input->IsCodeDown(cInputManager::kNoKeyRecord << 8));
    EXPECT_FALSE(input->IsCodeDown((9 << 8) | 1));
    Key(kKeyRight, false);
    Frame();
    EXPECT_TRUE(input->IsCodeReleased(kKeyRight));
    EXPECT_TRUE(input->IsCodeDown(0x100));
    EXPECT_FALSE(input->IsCodePressed(0x100));
}

// Uses no fixture, so Init is not called. Update still returns true, and each entry of each record
// must stay up with no release pending.
TEST(InputManagerUninitialised, UpdateChangesNothing) {
    cInputManager* input = cInputManager::Instance();
    ASSERT_FALSE(input->IsInitialised());
    EXPECT_TRUE(input->Update(0.0f));
    for (int r = 0; r < cInputManager::kRecordCount; ++r)
        for (int e = 0; e < cKeyStateBuffer::kSize; ++e)
            ASSERT_FALSE(input->GetRecord(r).IsDown(e) || input->GetRecord(r).IsReleased(e)) << r << "/" << e;
    std::u16string out;
    EXPECT_FALSE(input->GetTypedText(out));
    // Does the work of the fixture's TearDown, so that this uninitialised manager does not live on
    // into another test.
    SingletoneBase::DestroyAll();
}

} // namespace
