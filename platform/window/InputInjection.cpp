/*
 * Builds SDL events by hand and delivers them in one of two ways. The key, text and mouse methods
 * differ only in the fields they fill; Send zeroes the event, sets its type and either dispatches
 * it at once or pushes it onto SDL's queue, which then needs Pump. The virtual pad works below
 * that level: it attaches a device to SDL's joystick subsystem and changes its state through an
 * opened handle.
 */
#include "platform/window/InputInjection.h"

#include <SDL.h>

#include <cstring>

#include "platform/window/EventListeners.h"

cInputInjector::cInputInjector(eDelivery delivery) : m_delivery(delivery) {
    if (m_delivery != eDelivery::kQueued)
        return;
    m_ready = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    m_started = m_ready;
    if (m_ready)
        SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
}

cInputInjector::~cInputInjector() {
    if (!m_started)
        return;
    // Flushed before the subsystem is released, since another user may keep it, and its queue,
    // alive. The two type ranges also take in key up and the button events that lie between their
    // ends.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

template <class Fill>
void cInputInjector::Send(unsigned type, Fill fill) {
    SDL_Event event{};
    event.type = type;
    fill(event);
    if (m_delivery == eDelivery::kDirect)
        DispatchSdlEvent(event);
    else if (m_ready)
        SDL_PushEvent(&event);
}

void cInputInjector::Key(int scancode, bool down, bool repeat) {
    Send(down ? SDL_KEYDOWN : SDL_KEYUP, [&](SDL_Event& e) {
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    });
}

void cInputInjector::Text(const std::string& utf8) {
    Send(SDL_TEXTINPUT, [&](SDL_Event& e) {
        // Stops one byte short of the field, so the zero left by Send's cleared event ends the
        // text.
        std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    });
}

void cInputInjector::Button(eMouseButton button, bool down, int x, int y) {
    Send(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, [&](SDL_Event& e) {
        e.button.button = static_cast<Uint8>(button);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    });
}

void cInputInjector::Motion(int x, int y, int dx, int dy) {
    Send(SDL_MOUSEMOTION, [&](SDL_Event& e) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
    });
}

void cInputInjector::Wheel(int notches, bool flipped) {
    Send(SDL_MOUSEWHEEL, [&](SDL_Event& e) {
        e.wheel.y = notches;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    });
}

int cInputInjector::Pump() {
    if (m_delivery != eDelivery::kQueued || !m_ready)
        return 0;
    int count = 0;
    SDL_Event event;
    // Polling also gathers events from the system, so the count can include ones that were not
    // injected here.
    while (SDL_PollEvent(&event)) {
        DispatchSdlEvent(event);
        ++count;
    }
    return count;
}

cVirtualPad::cVirtualPad(int axes, int buttons) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        m_error = SDL_GetError();
        return;
    }
    m_started = true;
    m_device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
    if (m_device < 0) {
        m_error = SDL_GetError();
        return;
    }
    m_handle = SDL_JoystickOpen(m_device);
    if (!m_handle)
        m_error = SDL_GetError();
}

cVirtualPad::~cVirtualPad() {
    // The handle is closed before the device is detached, and the subsystem goes last because both
    // calls need it.
    if (m_handle)
        SDL_JoystickClose(static_cast<SDL_Joystick*>(m_handle));
    Unplug();
    if (m_started)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool cVirtualPad::IsReady(std::string* reason) const {
    if (reason)
        *reason = m_error;
    return m_handle != nullptr;
}

void cVirtualPad::SetAxis(int axis, int value) {
    if (m_handle)
        SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(m_handle), axis, static_cast<Sint16>(value));
}

void cVirtualPad::SetButton(int button, bool down) {
    if (m_handle)
        SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(m_handle), button, down ? SDL_PRESSED : SDL_RELEASED);
}

void cVirtualPad::Unplug() {
    if (m_device >= 0)
        SDL_JoystickDetachVirtual(m_device);
    // Marks the device as gone, so the destructor's own call does not detach it twice.
    m_device = -1;
}
