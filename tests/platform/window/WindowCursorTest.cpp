// The window's pointers: colour cursors from our pictures, the arrow, and
// hiding, with and without a window, and across a new window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window/SystemWindow.h"
#include "platform/window/WindowCursor.h"

namespace {

// Whether the running driver makes pointers at all (SDL's offscreen driver
// has none; an X server, Xvfb included, has).
bool DriverMakesPointers() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0;
}

class WindowCursorTest : public testing::Test {
protected:
    void TearDown() override {
        SetWindowCursor(nullptr);
        for (WindowCursorHandle h : m_made)
            DestroyWindowCursor(h);
        DestroyGameWindow();
    }
    void Open() {
        std::string error;
        ASSERT_TRUE(InitWindowSystem("plr", error)) << error;
        ASSERT_TRUE(CreateGameWindow("cursor", false, error)) << error;
    }
    WindowCursorHandle Picture(int width = 8, int height = 8) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF20A040u);
        WindowCursorHandle h = CreateColorWindowCursor(pixels.data(), width, height, 1, 1);
        if (h)
            m_made.push_back(h);
        return h;
    }
    WindowCursorHandle Arrow() {
        WindowCursorHandle h = CreateArrowWindowCursor();
        m_made.push_back(h);
        return h;
    }
    void Destroy(WindowCursorHandle h) {
        DestroyWindowCursor(h);
        std::erase(m_made, h);
    }

    std::vector<WindowCursorHandle> m_made;
};

} // namespace

TEST_F(WindowCursorTest, PicturesOutsideTheLimitsMakeNoCursor) {
    const uint32_t pixel = 0xFFFFFFFF;
    EXPECT_EQ(CreateColorWindowCursor(nullptr, 8, 8, 0, 0), nullptr);
    EXPECT_EQ(CreateColorWindowCursor(&pixel, 0, 1, 0, 0), nullptr);
    EXPECT_EQ(CreateColorWindowCursor(&pixel, 1, -1, 0, 0), nullptr);
    EXPECT_EQ(Picture(kMaxWindowCursorSide + 1, 4), nullptr);
    EXPECT_NE(Picture(kMaxWindowCursorSide, kMaxWindowCursorSide), nullptr);
    // A hot spot outside the picture is moved into it, not refused.
    WindowCursorHandle off = CreateColorWindowCursor(&pixel, 1, 1, 5, -3);
    EXPECT_NE(off, nullptr);
    DestroyWindowCursor(off);
    DestroyWindowCursor(nullptr);
}

TEST_F(WindowCursorTest, TheWindowShowsTheCursorSetAndNoPointerForNone) {
    Open();
    WindowCursorHandle picture = Picture();
    WindowCursorHandle arrow = Arrow();
    EXPECT_TRUE(IsArrowWindowCursor(arrow));
    EXPECT_FALSE(IsArrowWindowCursor(picture));

    const struct {
        WindowCursorHandle cursor;
        bool pointer;
    } steps[] = {{picture, true}, {nullptr, false}, {arrow, true}, {picture, true}, {nullptr, false}};
    for (const auto& s : steps) {
        SetWindowCursor(s.cursor);
        EXPECT_EQ(GetWindowCursor(), s.cursor);
        EXPECT_EQ(IsWindowPointerShown(), s.pointer);
        if (s.cursor) {
            EXPECT_EQ(IsWindowCursorRealised(s.cursor), DriverMakesPointers());
        }
    }
}

TEST_F(WindowCursorTest, DestroyingTheShownCursorLeavesNoPointer) {
    Open();
    WindowCursorHandle picture = Picture();
    SetWindowCursor(picture);
    ASSERT_TRUE(IsWindowPointerShown());
    Destroy(picture);
    EXPECT_EQ(GetWindowCursor(), nullptr);
    EXPECT_FALSE(IsWindowPointerShown());
}

TEST_F(WindowCursorTest, HandlesOutliveTheirWindowAndServeTheNext) {
    // Made and chosen before any window: nothing to show it on yet.
    WindowCursorHandle picture = Picture();
    SetWindowCursor(picture);
    EXPECT_FALSE(IsWindowCursorRealised(picture));
    EXPECT_FALSE(IsWindowPointerShown());

    for (int window = 0; window < 2; ++window) {
        SCOPED_TRACE(window);
        Open();
        EXPECT_EQ(GetWindowCursor(), picture);
        EXPECT_TRUE(IsWindowPointerShown());
        EXPECT_EQ(IsWindowCursorRealised(picture), DriverMakesPointers());
        DestroyGameWindow();
        EXPECT_FALSE(IsWindowCursorRealised(picture));
    }

    // Hidden before the window comes: the window starts without a pointer.
    SetWindowCursor(nullptr);
    Open();
    EXPECT_FALSE(IsWindowPointerShown());
}
