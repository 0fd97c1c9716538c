/*
 * Follows input from SDL events and posted messages to sWindowMessage. Handmade events go straight
 * into TranslateSdlEvent, posted messages are polled without a window, and the fixture's tests
 * open a real one. The window, the message queue and the listeners belong to the whole process, so
 * a test has to take back what it posts or adds. InitWindowSystem must come before
 * CreateGameWindow, and polling gives posted messages before those from SDL.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/window/EventListeners.h"
#include "platform/window/SystemWindow.h"

namespace {

SDL_Event WindowEvent(Uint8 which) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

// clicks is SDL's running count for quick presses in one place: 1 for a single press, 2 for the
// second of a double click, and so on.
SDL_Event ButtonEvent(Uint32 type, Uint8 button, Uint8 clicks, int x = 0, int y = 0) {
    SDL_Event e;
    // Zeroing also clears the event's which field, so the event does not pass for one made from a
    // touch.
    SDL_zero(e);
    e.type = type;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MotionEvent(int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// This event gives no window message, so only a listener can show that it went by.
SDL_Event KeyEvent() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    return e;
}

struct TypeRecorder : cSdlEventListener {
    std::vector<Uint32> types;
    void OnSdlEvent(const SDL_Event& e) override { types.push_back(e.type); }
};

class GameWindowTest : public testing::Test {
protected:
    // Runs for tests that never opened a window or have already closed it, so destroying nothing
    // must be allowed.
    void TearDown() override { DestroyGameWindow(); }
    void Open(const char* caption = "Loading...") {
        std::string error;
        ASSERT_TRUE(InitWindowSystem("plr", error)) << error;
        ASSERT_TRUE(CreateGameWindow(caption, true, error)) << error;
    }
    // Takes messages until one of the type comes, at most a bounded number.
    bool TakeUntil(eWindowMessage type, sWindowMessage& out) {
        // An empty poll and a message of another type each use up one round. Messages of other
        // types are dropped, so a test can't look for them afterwards.
        for (int i = 0; i < 1000; ++i) {
            if (!PollWindowMessage(out)) {
                WaitForWindowMessage(10);
                continue;
            }
            if (out.type == type)
                return true;
        }
        return false;
    }
};

} // namespace

TEST(TranslateSdlEvent, MessageTable) {
    struct Case {
        const char* name;
        SDL_Event event;
        eWindowMessage type;
        int x, y;
    };
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    // The double-click rows expect 0, 0 although the left one carries 5, 6: that message has no
    // position. A third quick press has clicks = 3 and counts as a plain press again, at 7, 8.
    const Case cases[] = {
        {"quit", quit, eWindowMessage::kQuit, 0, 0},
        {"close button", WindowEvent(SDL_WINDOWEVENT_CLOSE), eWindowMessage::kCloseRequest, 0, 0},
        {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), eWindowMessage::kFocusGained, 0, 0},
        {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), eWindowMessage::kFocusLost, 0, 0},
        {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), eWindowMessage::kMinimized, 0, 0},
        {"restored", WindowEvent(SDL_WINDOWEVENT_RESTORED), eWindowMessage::kRestored, 0, 0},
        {"maximised", WindowEvent(SDL_WINDOWEVENT_MAXIMIZED), eWindowMessage::kMaximized, 0, 0},
        {"exposed", WindowEvent(SDL_WINDOWEVENT_EXPOSED), eWindowMessage::kExposed, 0, 0},
        {"moved", WindowEvent(SDL_WINDOWEVENT_MOVED), eWindowMessage::kNone, 0, 0},
        {"mouse move", MotionEvent(300, 200), eWindowMessage::kMouseMove, 300, 200},
        {"left down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 5, 6), eWindowMessage::kLButtonDown, 5, 6},
        {"left second click", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 5, 6), eWindowMessage::kLButtonDblClk, 0, 0},
        {"left third click is a down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 7, 8), eWindowMessage::kLButtonDown, 7, 8},
        {"left up", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 9, 10), eWindowMessage::kLButtonUp, 9, 10},
        {"middle down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1), eWindowMessage::kNone, 0, 0},
        {"middle double", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2), eWindowMessage::kMButtonDblClk, 0, 0},
        {"right double", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2), eWindowMessage::kRButtonDblClk, 0, 0},
        {"right up", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1), eWindowMessage::kNone, 0, 0},
        {"key", KeyEvent(), eWindowMessage::kNone, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sWindowMessage m = TranslateSdlEvent(c.event);
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(m.x, c.x);
        EXPECT_EQ(m.y, c.y);
    }
}

TEST(TranslateSdlEvent, TouchGeneratedMouseEventsAreLeftToTouchHandling) {
    SDL_Event e = MotionEvent(1, 2);
    // SDL puts this id on mouse events it makes from touches. Without it the same motion would
    // give kMouseMove at 1, 2.
    e.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_EQ(TranslateSdlEvent(e).type, eWindowMessage::kNone);
}

TEST(PostedMessages, ComeInOrderWithoutAWindow) {
    sWindowMessage m;
    // The queue must be empty at the start, so an earlier test that left a message behind would
    // fail this one.
    EXPECT_FALSE(PollWindowMessage(m));
    EXPECT_FALSE(WaitForWindowMessage(0));
    sWindowMessage close;
    close.type = eWindowMessage::kCloseRequest;
    PostWindowMessage(close);
    PostQuit(3);
    // Waiting only reports that something is there. Both messages are still in the queue for the
    // polls that follow.
    EXPECT_TRUE(WaitForWindowMessage(0));
    ASSERT_TRUE(PollWindowMessage(m));
    EXPECT_EQ(m.type, eWindowMessage::kCloseRequest);
    ASSERT_TRUE(PollWindowMessage(m));
    EXPECT_EQ(m.type, eWindowMessage::kQuit);
    EXPECT_EQ(m.code, 3);
    EXPECT_FALSE(PollWindowMessage(m));
}

TEST_F(GameWindowTest, OpensAnOpenGlWindowWithItsCaption) {
    Open("Loading...");
    ASSERT_TRUE(HasGameWindow());
    SDL_Window* w = GetSdlWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(GetGameWindowTitle(), "Loading...");
    // The last two bytes are one letter in UTF-8, and the title must come back byte for byte.
    SetGameWindowTitle("Pellorin \xc3\xa9");
    EXPECT_EQ(GetGameWindowTitle(), "Pellorin \xc3\xa9");
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    int width = 0, height = 0;
    GetDesktopSize(width, height);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);

    // After this the getters answer with null and an empty title instead of the old values.
    DestroyGameWindow();
    EXPECT_FALSE(HasGameWindow());
    EXPECT_EQ(GetSdlWindow(), nullptr);
    EXPECT_EQ(GetGameWindowTitle(), "");
    DestroyGameWindow(); // twice is harmless
}

TEST_F(GameWindowTest, WindowWithoutVideoSystemFails) {
    std::string error;
    // Open is not called, so the video system was not started here. When other window tests ran
    // before in the same process, DestroyGameWindow must have shut it down again.
    EXPECT_FALSE(CreateGameWindow("x", true, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(GameWindowTest, CloseRequestTravelsThroughSdlAndTheListenersSeeEveryEvent) {
    Open();
    TypeRecorder recorder;
    AddSdlEventListener(&recorder);
    // The key is queued ahead of the close request, so it has passed the listeners by the time
    // TakeUntil finds the request.
    SDL_Event key = KeyEvent();
    SDL_PushEvent(&key);
    PushWindowCloseRequest();
    sWindowMessage m;
    // An ASSERT could return here and leave the listener list pointing to a recorder that no
    // longer exists. EXPECT lets the removal below run.
    EXPECT_TRUE(TakeUntil(eWindowMessage::kCloseRequest, m));
    RemoveSdlEventListener(&recorder);
    std::vector<Uint32> seen = recorder.types;
    EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_KEYDOWN)), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_WINDOWEVENT)), seen.end());
}

TEST_F(GameWindowTest, PostedMessagesComeBeforeSdlEvents) {
    Open();
    // The close request goes into SDL's queue first and the quit is posted second, yet the quit
    // must come out first.
    PushWindowCloseRequest();
    PostQuit(0);
    sWindowMessage m;
    ASSERT_TRUE(PollWindowMessage(m));
    EXPECT_EQ(m.type, eWindowMessage::kQuit);
}

TEST_F(GameWindowTest, ClipboardRoundTrip) {
    Open();
    // Two letters of two UTF-8 bytes each, so a conversion to another encoding on the way would
    // show.
    ASSERT_TRUE(SetClipboardUtf8("gr\xc3\xbc\xc3\x9f"));
    EXPECT_EQ(GetClipboardUtf8(), "gr\xc3\xbc\xc3\x9f");
}

TEST_F(GameWindowTest, DisplayModeSizesTheWindow) {
    Open();
    SetGameWindowMode(0, 0, 800, 600, false);
    int w = 0, h = 0;
    SDL_GetWindowSize(GetSdlWindow(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    SetGameWindowMode(0, 0, 800, 600, true);
    // SDL's desktop full-screen flag contains the SDL_WINDOW_FULLSCREEN bit, so this holds for
    // either kind of full screen.
    EXPECT_NE(SDL_GetWindowFlags(GetSdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    SetGameWindowMode(0, 0, 640, 480, false);
    // Testing the shared bit alone is enough to rule out both kinds.
    EXPECT_EQ(SDL_GetWindowFlags(GetSdlWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
}
