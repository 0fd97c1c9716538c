#pragma once
#include <string>

// Keyboard, mouse and controller input made up by the program instead of a
// user, for tests and tools that drive the engine's input without the
// window system's own types.

// Mouse buttons as the window system numbers them.
enum class eMouseButton { kLeft = 1, kMiddle = 2, kRight = 3, kFourth = 4, kFifth = 5 };

// Builds the window system's events for key presses (by SDL scancode
// number; ScancodeTable.h turns a key code into one), typed text, buttons,
// motion and the wheel. Direct delivery hands each event to the event
// listeners at once, on the calling thread; queued delivery puts it into
// the window system's queue, and Pump hands the queue on the way the
// window's pump does. The queue starts and stops with the injector, and
// what it still holds is dropped then, so nothing reaches a later user.
class cInputInjector {
public:
    enum class eDelivery { kDirect, kQueued };

    explicit cInputInjector(eDelivery delivery);
    ~cInputInjector();
    cInputInjector(const cInputInjector&) = delete;
    cInputInjector& operator=(const cInputInjector&) = delete;

    // False when queued delivery was asked for and the event system could not start.
    bool IsReady() const { return m_ready; }

    void Key(int scancode, bool down, bool repeat = false);
    void Text(const std::string& utf8);
    void Button(eMouseButton button, bool down, int x = 0, int y = 0);
    void Motion(int x, int y, int dx, int dy);
    void Wheel(int notches, bool flipped = false);

    // Hands every queued event to the listeners; how many there were.
    int Pump();

private:
    template <class Fill>
    void Send(unsigned type, Fill fill);

    eDelivery m_delivery;
    bool m_ready = true;
    bool m_started = false;
};

// A game controller that is not there: the window system lists it as an
// attached controller with the given axes and buttons until it is unplugged
// or the object goes.
class cVirtualPad {
public:
    cVirtualPad(int axes, int buttons);
    ~cVirtualPad();
    cVirtualPad(const cVirtualPad&) = delete;
    cVirtualPad& operator=(const cVirtualPad&) = delete;

    // False (with the reason) when the controller could not be attached or opened.
    bool IsReady(std::string* reason = nullptr) const;
    // Raw axis values are -32768..32767.
    void SetAxis(int axis, int value);
    void SetButton(int button, bool down);
    // Detaches it as pulling the cable would.
    void Unplug();

private:
    int m_device = -1;
    void* m_handle = nullptr;
    bool m_started = false;
    std::string m_error;
};
