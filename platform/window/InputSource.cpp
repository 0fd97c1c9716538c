/*
 * Gathers SDL input events into state that one call per frame collects. The event handler updates
 * held flags, press marks, text and movement totals under a mutex, so events and samples may come
 * from different threads. A sample merges held and pressed flags, moves out the text and resets
 * the totals. Stopping reading takes a snapshot of keys and buttons, which samples repeat until
 * reading resumes.
 */
#include "platform/window/InputSource.h"

#include <SDL.h>

#include <climits>
#include <cstring>

#include "platform/window/InputKeys.h"
#include "platform/window/ScancodeTable.h"

namespace {

constexpr unsigned char kDown = 0x80;
constexpr int kWheelStep = 120;

// SDL numbers buttons left, middle, right, X1; the engine's order is left,
// right, middle, fourth. Buttons past the fourth have no slot.
int ButtonSlot(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

// Sums in 64 bits and stops at the int limits: INT_MAX plus 5 stays INT_MAX instead of
// overflowing.
int SaturatingAdd(int a, long long b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return static_cast<int>(sum);
}

// SDL's text field is a fixed array; never read past it even if a pushed
// event forgot the terminator.
std::string EventText(const SDL_TextInputEvent& text) {
    return std::string(text.text, strnlen(text.text, sizeof text.text));
}

} // namespace

cSdlInputSource::cSdlInputSource() { AddSdlEventListener(this); }

cSdlInputSource::~cSdlInputSource() { RemoveSdlEventListener(this); }

void cSdlInputSource::SetReading(bool reading) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the change from reading to not reading takes the snapshot; a second call with false
    // must not overwrite it with later state.
    if (m_reading && !reading) {
        for (size_t k = 0; k < m_frozenKeys.size(); ++k)
            m_frozenKeys[k] = m_heldKeys[k] | m_pressedKeys[k];
        for (size_t b = 0; b < m_frozenButtons.size(); ++b)
            m_frozenButtons[b] = m_heldButtons[b] | m_pressedButtons[b];
    }
    m_reading = reading;
}

bool cSdlInputSource::IsReading() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reading;
}

void cSdlInputSource::OnSdlEvent(const SDL_Event& event) {
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (event.type) {
    case SDL_KEYDOWN: {
        const unsigned char key = KeyCodeFromScancode(event.key.keysym.scancode);
        if (key == 0)
            break;
        // Held state follows the key even while not reading, so a key still down when reading
        // resumes shows in the next sample.
        m_heldKeys[key] = kDown;
        if (m_reading)
            m_pressedKeys[key] = kDown;
        if (m_reading && !event.key.repeat && event.key.keysym.scancode == SDL_SCANCODE_BACKSPACE &&
            m_text.size() < kMaxText)
            m_text += static_cast<char>(kBackspaceInText);
        break;
    }
    case SDL_KEYUP: {
        const unsigned char key = KeyCodeFromScancode(event.key.keysym.scancode);
        if (key == 0)
            break;
        m_heldKeys[key] = 0;
        break;
    }
    case SDL_TEXTINPUT: {
        if (!m_reading)
            break;
        const std::string text = EventText(event.text);
        // Text that does not fit is dropped whole, so no UTF-8 character is cut: with 1022 bytes
        // stored, two more fit and three do not.
        if (m_text.size() + text.size() <= kMaxText)
            m_text += text;
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        m_cursorX = event.button.x;
        m_cursorY = event.button.y;
        m_cursorKnown = true;
        const int slot = ButtonSlot(event.button.button);
        if (slot < 0)
            break;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            m_heldButtons[slot] = kDown;
            if (m_reading)
                m_pressedButtons[slot] = kDown;
        } else {
            m_heldButtons[slot] = 0;
        }
        break;
    }
    case SDL_MOUSEMOTION:
        // The position is kept current even while not reading; only relative motion waits for
        // reading.
        m_cursorX = event.motion.x;
        m_cursorY = event.motion.y;
        m_cursorKnown = true;
        if (m_reading) {
            m_motionX = SaturatingAdd(m_motionX, event.motion.xrel);
            m_motionY = SaturatingAdd(m_motionY, event.motion.yrel);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (m_reading) {
            // A flipped wheel reports the opposite sign, so -1 becomes 1 and adds 120.
            long long steps = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                steps = -steps;
            m_wheel = SaturatingAdd(m_wheel, steps * kWheelStep);
        }
        break;
    default:
        break;
    }
}

void cSdlInputSource::TakeSample(sInputSample& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_reading) {
        for (size_t k = 0; k < out.keys.size(); ++k)
            out.keys[k] = m_heldKeys[k] | m_pressedKeys[k];
        for (size_t b = 0; b < out.buttons.size(); ++b)
            out.buttons[b] = m_heldButtons[b] | m_pressedButtons[b];
    } else {
        out.keys = m_frozenKeys;
        out.buttons = m_frozenButtons;
    }
    // The swap hands over the collected text without copying; the clear then drops what the
    // caller's string held before.
    out.text.swap(m_text);
    m_text.clear();
    out.motionX = m_motionX;
    out.motionY = m_motionY;
    out.wheel = m_wheel;
    out.cursorX = m_cursorX;
    out.cursorY = m_cursorY;
    out.cursorKnown = m_cursorKnown;
    m_motionX = m_motionY = m_wheel = 0;

    if (!m_reading)
        return;
    // Clearing ends a short tap: held 0 with mark 0x80 gives 0x80 in this sample and 0 in the
    // next.
    m_pressedKeys.fill(0);
    m_pressedButtons.fill(0);
}
