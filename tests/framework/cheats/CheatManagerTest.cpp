/*
 * These tests drive cheat mode with pointer drags and typed words. A drag is three pointer frames,
 * handed straight to the manager's Poll or supplied by a frame source while the scene updates. The
 * resulting gesture and multi flag can toggle the scene's debug bounds, or reach bound handlers as
 * named events from an object under the camera. The manager, scene and settings are singletons, so
 * each step of a test starts from what the step before left. Gestures are recognised only after
 * SetEnabled has switched the mode on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Delegate.h"
#include "engine/core/MemoryStream.h"
#include "engine/scene/SceneManager.h"
#include "framework/cheats/CheatGestures.h"
#include "framework/cheats/CheatManager.h"
#include "framework/notices/OkMessage.h"
#include "tests/support/FreshProcessTest.h"

namespace {

using eGesture = cCheatManager::eGesture;
using Frame = cCheatManager::sPointerFrame;

// A drag as the frames show it: the press at from, a frame held half-way,
// the release at to; ctrlFrom says from which of the three frames Ctrl is
// held (3: never).
std::vector<Frame> DragFrames(cVector3 from, cVector3 to, int ctrlFrom) {
    const cVector3 half((from.x + to.x) / 2, (from.y + to.y) / 2, (from.z + to.z) / 2);
    // The first two flags run true/false, true/true, false/true: pointer down now, and down in the
    // frame before. With ctrlFrom 1 the comparisons give Ctrl in the second and third frames only.
    return {
        Frame{true, false, ctrlFrom <= 0, from},
        Frame{true, true, ctrlFrom <= 1, half},
        Frame{false, true, ctrlFrom <= 2, to},
    };
}

class CheatManagerTest : public test::FreshProcessTest {
protected:
    // Polls every frame; the gesture and multi flag of the last.
    static eGesture Drag(const std::vector<Frame>& frames, bool& multi) {
        eGesture gesture = eGesture::kNone;
        for (const Frame& frame : frames) {
            // Cleared before each poll so that the caller sees the answer of the release frame
            // alone, not a flag left by an earlier one.
            multi = false;
            gesture = cCheatManager::Instance()->Poll(frame, multi);
        }
        return gesture;
    }
};

TEST_F(CheatManagerTest, DragsBecomeGesturesOnlyPastTheirMinimumLength) {
    // Length is taken over all three axes and must exceed 100: 80 by 80 is about 113 and counts,
    // 60 by 60 is about 85 and does not. The larger of the x and y parts gives the direction. A
    // tie is vertical, and down unless y grew, which is why 150 of pure depth ends as kDown. With
    // Ctrl from the middle, the start moves to x = 150, leaving 150 to the release, still enough.
    struct Case {
        const char* what;
        cVector3 from, to;
        int ctrlFrom;
        eGesture gesture;
        bool multi;
    } cases[] = {
        {"exactly 100 right", {10, 10, 0}, {110, 10, 0}, 3, eGesture::kNone, false},
        {"100.1 right", {10, 10, 0}, {110.1f, 10, 0}, 3, eGesture::kRight, false},
        {"left", {500, 300, 0}, {300, 320, 0}, 3, eGesture::kLeft, false},
        {"up (y grows)", {500, 300, 0}, {520, 500, 0}, 3, eGesture::kUp, false},
        {"down", {500, 300, 0}, {480, 100, 0}, 3, eGesture::kDown, false},
        {"diagonal counts as vertical", {0, 0, 0}, {80, 80, 0}, 3, eGesture::kUp, false},
        {"diagonal down-left", {0, 0, 0}, {-80, -80, 0}, 3, eGesture::kDown, false},
        {"depth alone is long enough, and vertical", {0, 0, 0}, {0, 0, 150}, 3, eGesture::kDown, false},
        {"short wiggle", {0, 0, 0}, {60, -60, 0}, 3, eGesture::kNone, false},
        {"ctrl-drag up", {0, 0, 0}, {0, 200, 0}, 0, eGesture::kUp, true},
        {"ctrl-click", {40, 40, 0}, {40, 40, 0}, 0, eGesture::kNone, true},
        // The start moves to where Ctrl was first seen held.
        {"ctrl from the middle", {0, 0, 0}, {300, 0, 0}, 1, eGesture::kRight, true},
        {"ctrl only at the release", {0, 0, 0}, {300, 0, 0}, 2, eGesture::kRight, false},
    };
    cCheatManager::Instance()->SetEnabled(true, false, false);
    // All cases run on the same manager, so a finished drag must leave no start point or Ctrl
    // state that would change the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool multi = false;
        EXPECT_EQ(Drag(DragFrames(c.from, c.to, c.ctrlFrom), multi), c.gesture);
        EXPECT_EQ(multi, c.multi);
    }
}

TEST_F(CheatManagerTest, NothingIsRecognisedWhileCheatModeIsOff) {
    bool multi = false;
    // With cheat mode on, this drag would be long enough for a gesture and would set the multi
    // flag, so only the mode being off explains the empty answer.
    EXPECT_EQ(Drag(DragFrames({0, 0, 0}, {300, 0, 0}, 0), multi), eGesture::kNone);
    EXPECT_FALSE(multi);
    EXPECT_FALSE(cCheatManager::Instance()->IsEnabled());
}

TEST_F(CheatManagerTest, ACtrlDragUpTogglesTheDebugBoundsAndSwitchingOffClearsThem) {
    cSceneManager* scene = cSceneManager::Instance();
    cCheatManager* cheats = cCheatManager::Instance();
    cheats->SetEnabled(true, false, false);
    bool multi = false;
    Drag(DragFrames({0, 0, 0}, {0, 200, 0}, 0), multi);
    EXPECT_TRUE(scene->GetDebugBounds());
    Drag(DragFrames({0, 0, 0}, {0, 200, 0}, 0), multi);
    EXPECT_FALSE(scene->GetDebugBounds());
    // A plain drag up does not toggle.
    Drag(DragFrames({0, 0, 0}, {0, 200, 0}, 3), multi);
    EXPECT_FALSE(scene->GetDebugBounds());
    Drag(DragFrames({0, 0, 0}, {0, 200, 0}, 0), multi);
    // The bounds must be on at this point, or the check after switching off would pass without
    // anything having been cleared.
    ASSERT_TRUE(scene->GetDebugBounds());
    cheats->SetEnabled(false, false, false);
    EXPECT_FALSE(scene->GetDebugBounds());
}

// The gestures object lives in the scene while cheat mode runs with
// gestures, and fires the events handlers bound by name receive.
TEST_F(CheatManagerTest, TheGesturesObjectFiresItsEventsInTheScene) {
    cSceneManager* scene = cSceneManager::Instance();
    cCheatManager* cheats = cCheatManager::Instance();
    std::vector<Frame> frames;
    size_t next = 0;
    // The lambda reads frames and next by reference, so refilling the one and zeroing the other
    // starts a new drag. Past the last frame it returns a default Frame.
    cheats->SetFrameSource([&] { return next < frames.size() ? frames[next++] : Frame{}; });
    cheats->SetEnabled(true, false, true);
    cCheatGestures* gestures = cheats->GetGestures();
    ASSERT_NE(gestures, nullptr);
    std::vector<std::string> fired;
    struct cRecorder {
        std::vector<std::string>* fired;
        std::string event;
        void On(cGameObject* object) { fired->push_back(event + " " + object->GetName()); }
    };
    std::vector<cRecorder> recorders;
    // Each delegate keeps the address of its recorder in this vector. Room for all five events is
    // reserved first, because growing the vector would move the recorders and leave the earlier
    // delegates pointing at freed memory. A further event needs a larger number here.
    recorders.reserve(5);
    for (const char* event : {cCheatGestures::kMultiTouchEvent, "on_slide_left", "on_slide_right", "on_slide_up",
                              "on_slide_down"}) {
        recorders.push_back(cRecorder{&fired, event});
        gestures->BindEvent(event, MakeDelegate(&recorders.back(), &cRecorder::On));
    }
    scene->Update(0.0f); // the queue places the object under the camera
    cGameObject* camera = scene->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(gestures->GetParent(), camera);

    // Runs one scene update per frame of the drag, so three updates carry it from press to
    // release. The record is emptied first and then returned, holding the events of this drag
    // alone.
    const auto play = [&](std::vector<Frame> drag) {
        frames = std::move(drag);
        next = 0;
        fired.clear();
        for (size_t i = 0; i < frames.size(); ++i)
            scene->Update(0.02f);
        return fired;
    };
    EXPECT_EQ(play(DragFrames({0, 0, 0}, {-300, 0, 0}, 3)), std::vector<std::string>{"on_slide_left cheat_manager"});
    // The order counts too: the multi-touch event comes before the slide. The Ctrl-click below
    // covers no distance, so it fires the first without the second.
    EXPECT_EQ(play(DragFrames({0, 0, 0}, {0, 300, 0}, 0)),
              (std::vector<std::string>{"on_multy_touch cheat_manager", "on_slide_up cheat_manager"}));
    EXPECT_EQ(play(DragFrames({5, 5, 0}, {5, 5, 0}, 0)), std::vector<std::string>{"on_multy_touch cheat_manager"});

    // Switched off, the object stops at once and leaves at the next update.
    cheats->SetEnabled(false, false, false);
    EXPECT_EQ(cheats->GetGestures(), nullptr);
    frames = DragFrames({0, 0, 0}, {0, -300, 0}, 0);
    next = 0;
    fired.clear();
    // The object is still alive here, as it leaves only with the next scene update, so it can be
    // updated directly. Three calls are enough to take in the whole Ctrl-drag, which would have
    // fired events while the mode was on.
    gestures->Update(0.0f);
    gestures->Update(0.0f);
    gestures->Update(0.0f);
    EXPECT_TRUE(fired.empty());
    // From here on the gestures pointer must not be used; the check below looks the object up by
    // name instead.
    scene->Update(0.0f);
    EXPECT_EQ(camera->FindChild(cCheatGestures::kName), nullptr);
}

TEST_F(CheatManagerTest, SwitchingTellsThePlayerWhenAsked) {
    std::vector<sOkMessage> shown;
    const OkMessageHandler before = SetOkMessageHandler([&](const sOkMessage& m) { shown.push_back(m); });
    cCheatManager::Instance()->SetEnabled(true, true, false);
    // Switches off silently. The next call finds the mode already off and still shows its message,
    // so the message follows the request and not a change of state.
    cCheatManager::Instance()->SetEnabled(false, false, false);
    cCheatManager::Instance()->SetEnabled(false, true, false);
    // The handler holds a reference to the local shown, so the former one is put back before that
    // vector goes.
    SetOkMessageHandler(before);
    EXPECT_EQ(shown, (std::vector<sOkMessage>{{"Cheats", "Cheat mode enabled.", eMessageText::kLiteral},
                                              {"Cheats", "Cheat mode disabled.", eMessageText::kLiteral}}));
}

// The console word is a setting: its default, or what the settings file says.
TEST_F(CheatManagerTest, TheConsoleWordComesFromTheSettings) {
    // A typed text matches when it is the word itself or the word after exactly one other
    // character. Case matters, and nothing may follow. The accented letter takes two bytes in
    // UTF-8 but still counts as one character.
    struct Case {
        std::u16string typed;
        bool matches;
    } defaults[] = {
        {u"pondwick", true}, {u"xpondwick", true}, {u"\u00E9pondwick", true}, {u"pondwic", false},
        {u"Pondwick", false}, {u"xxpondwick", false}, {u"pondwickx", false}, {u"", false},
    };
    cCheatManager* cheats = cCheatManager::Instance();
    for (const Case& c : defaults) {
        SCOPED_TRACE(ToUtf8(c.typed));
        EXPECT_EQ(cheats->IsCheatWord(c.typed), c.matches);
    }
    EXPECT_EQ(cConfig::Instance()->GetString(cCheatManager::kWordKey), "pondwick");
    EXPECT_TRUE(cConfig::Instance()->IsSavedKey(cCheatManager::kWordKey));

    const std::string file = R"(<config><config><item id="cheats.word" value="otterly"/></config></config>)";
    cMemoryStream stream(file.data(), static_cast<uint32_t>(file.size()));
    // The manager has already answered for the default word, so a copy kept from those checks
    // would make the ones below fail.
    ASSERT_TRUE(cConfig::Instance()->ReadSettings(stream));
    EXPECT_TRUE(cheats->IsCheatWord(u"otterly"));
    EXPECT_TRUE(cheats->IsCheatWord(u"!otterly"));
    EXPECT_FALSE(cheats->IsCheatWord(u"pondwick"));
    // An empty word switches nothing on.
    cConfig::Instance()->SetString(cCheatManager::kWordKey, "");
    // Under the rule of one extra leading character, an empty word would match both an empty text
    // and any single character, so both are tried.
    EXPECT_FALSE(cheats->IsCheatWord(u""));
    EXPECT_FALSE(cheats->IsCheatWord(u"x"));
}

} // namespace
