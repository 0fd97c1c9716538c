/*
 * Reads game controllers through SDL's joystick interface. Open starts the subsystem and fills the
 * handle list, whose positions Read takes as pad numbers; Read refreshes SDL's state and converts
 * the first two axes and the buttons. Close releases both and may be called repeatedly.
 */
#include "platform/window/InputPads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

cSdlPadReader::~cSdlPadReader() { Close(); }

int cSdlPadReader::Open(int maxPads) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return 0;
    m_subsystem = true;
    const int attached = SDL_NumJoysticks();
    for (int i = 0; i < attached && GetCount() < maxPads; ++i) {
        SDL_Joystick* pad = SDL_JoystickOpen(i);
        // A device that refuses to open is skipped; the next one takes its slot.
        if (pad)
            m_pads.push_back(pad);
    }
    return GetCount();
}

void cSdlPadReader::Close() {
    for (void* pad : m_pads)
        SDL_JoystickClose(static_cast<SDL_Joystick*>(pad));
    m_pads.clear();
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        m_subsystem = false;
    }
}

float cSdlPadReader::ScaleAxis(int raw) {
    // The negative side is one step longer, so each side is divided by its own limit and both ends
    // reach 10. Raw -16384 gives -0.5, and 0.4 / 0.9 * 10 makes that about -4.44.
    const float full = raw < 0 ? 32768.0f : 32767.0f;
    const float v = std::clamp(static_cast<float>(raw) / full, -1.0f, 1.0f);
    const float magnitude = std::fabs(v);
    if (magnitude <= kDeadZone)
        return 0.0f;
    // The travel outside the dead zone spans the whole range.
    const float scaled = (magnitude - kDeadZone) / (1.0f - kDeadZone) * kAxisRange;
    return v < 0 ? -scaled : scaled;
}

bool cSdlPadReader::Read(int index, sPadState& out) {
    if (index < 0 || index >= GetCount())
        return false;
    SDL_Joystick* pad = static_cast<SDL_Joystick*>(m_pads[static_cast<size_t>(index)]);
    // Updated before the attached check, so a pad pulled out since the last read is noticed.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(pad))
        return false;
    out.x = SDL_JoystickNumAxes(pad) > 0 ? ScaleAxis(SDL_JoystickGetAxis(pad, 0)) : 0.0f;
    out.y = SDL_JoystickNumAxes(pad) > 1 ? ScaleAxis(SDL_JoystickGetAxis(pad, 1)) : 0.0f;
    const int buttons = std::min(SDL_JoystickNumButtons(pad), sPadState::kButtonCount);
    // Cleared first, so buttons the pad lacks read as up.
    out.buttons.fill(0);
    for (int b = 0; b < buttons; ++b)
        out.buttons[static_cast<size_t>(b)] = SDL_JoystickGetButton(pad, b) ? 0x80 : 0;
    return true;
}
