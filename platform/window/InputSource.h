#pragma once
#include <array>
#include <mutex>
#include <string>

#include "platform/window/EventListeners.h"

// One sample of keyboard and mouse, in the terms the engine's input uses.
struct sInputSample {
    static constexpr int kKeyCount = 256;
    static constexpr int kButtonCount = 4;

    // By DirectInput key code: 0x80 for a key that is down or went down
    // since the previous sample (a tap shorter than a frame still shows).
    std::array<unsigned char, kKeyCount> keys{};
    // Every text the window system sent since the previous sample, in the
    // order it came (layout, Shift, the system's key repeat and input
    // method applied by the system), as UTF-8. Keys pressed together at a
    // normal typing pace overlap; only the events keep their order.
    std::string text;
    // Left, right, middle, fourth: 0x80 when down or pressed since the previous sample.
    std::array<unsigned char, kButtonCount> buttons{};
    // Relative motion since the previous sample; the wheel in steps of 120 per notch.
    int motionX = 0;
    int motionY = 0;
    int wheel = 0;
    // The last pointer position the window reported, in client pixels.
    int cursorX = 0;
    int cursorY = 0;
    bool cursorKnown = false;
};

// Records the window's keyboard, mouse and text events as they arrive and
// hands them out once per frame. A sample shows what is held and what went
// down since the previous sample, so a press and release between two
// samples are both seen: the press in one sample, the release in the next.
// Registers itself with the event pump for its lifetime.
class cSdlInputSource : public cSdlEventListener {
public:
    // Text past this many bytes in one sample is dropped (an input method
    // gone wild must not grow the queue without end).
    static constexpr size_t kMaxText = 1024;

    cSdlInputSource();
    ~cSdlInputSource() override;
    cSdlInputSource(const cSdlInputSource&) = delete;
    cSdlInputSource& operator=(const cSdlInputSource&) = delete;

    void OnSdlEvent(const SDL_Event& event) override;

    // While not reading (the application is inactive) presses, text, motion
    // and the wheel are ignored and samples repeat the keys and buttons as
    // they were when reading stopped; releases are still noted, so no key
    // stays down once reading starts again.
    void SetReading(bool reading);
    bool IsReading() const;

    // Everything since the previous sample.
    void TakeSample(sInputSample& out);

private:
    mutable std::mutex m_mutex;
    bool m_reading = true;
    std::array<unsigned char, sInputSample::kKeyCount> m_heldKeys{};
    std::array<unsigned char, sInputSample::kKeyCount> m_pressedKeys{};
    std::array<unsigned char, sInputSample::kKeyCount> m_frozenKeys{};
    std::string m_text;
    std::array<unsigned char, sInputSample::kButtonCount> m_heldButtons{};
    std::array<unsigned char, sInputSample::kButtonCount> m_pressedButtons{};
    std::array<unsigned char, sInputSample::kButtonCount> m_frozenButtons{};
    int m_motionX = 0;
    int m_motionY = 0;
    int m_wheel = 0;
    int m_cursorX = 0;
    int m_cursorY = 0;
    bool m_cursorKnown = false;
};
