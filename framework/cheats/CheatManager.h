#pragma once
#include <functional>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/core/StringUtils.h"
#include "engine/math/Vector3.h"

class cCheatGestures;

// Cheat mode: a switch for testers that other parts ask before they allow
// debug actions, and, while it is on with gestures, mouse drags turned into
// gesture events (cCheatGestures). Off at start and never saved. The word
// that switches it on from the console is the setting "cheats.word".
// Main thread only.
class cCheatManager : public Singletone<cCheatManager> {
public:
    static constexpr const char* kWordKey = "cheats.word";
    static constexpr const char* kDefaultWord = "pondwick";
    // A drag must be longer than this (scene units) to count.
    static constexpr float kMinDragLength = 100.0f;

    enum class eGesture { kNone = 0, kLeft = 1, kRight = 2, kUp = 3, kDown = 4 };

    // One frame's input as the gestures read it.
    struct sPointerFrame {
        bool leftDown = false;    // the left button is down in this frame
        bool leftWasDown = false; // ... and was in the previous one
        bool ctrl = false;        // either Ctrl key is held
        cVector3 pointer;         // the pick ray's origin
    };

    ~cCheatManager() override;

    bool IsEnabled() const { return m_enabled; }
    // Stores the switch; with enabled and gestures both true the gestures
    // object exists (queued under the scene camera), otherwise it is
    // removed. Switching off also ends a gesture and the debug bounds. With
    // showMessage the player is told in an Ok message.
    void SetEnabled(bool enabled, bool showMessage, bool withGestures);

    // Whether a console entry switches cheat mode on: the word as typed, or
    // with any one character in front of it (exact case). Nothing is logged.
    bool IsCheatWord(const wstring16& typed) const;
    const std::string& GetWord() const { return m_word; }

    // Once per frame: the gesture a drag ended with in this frame, and
    // whether Ctrl was held during it. Always kNone while cheat mode is off.
    eGesture Poll(const sPointerFrame& frame, bool& multi);
    // The frame as the input manager and the scene's pick ray give it.
    static sPointerFrame CurrentFrame();
    // What the gestures object polls with: CurrentFrame, unless a source
    // (a test's) is installed; an empty source restores it.
    using FrameSource = std::function<sPointerFrame()>;
    void SetFrameSource(FrameSource source) { m_frameSource = std::move(source); }
    sPointerFrame NextFrame() const { return m_frameSource ? m_frameSource() : CurrentFrame(); }

    cCheatGestures* GetGestures() const { return m_gestures; }
    // The gestures object tells the manager when it goes.
    void ForgetGestures(cCheatGestures* gestures);

private:
    friend class Singletone<cCheatManager>;
    cCheatManager();

    eGesture Classify(const cVector3& pointer);

    cVector3 m_dragStart;
    bool m_dragging = false;
    eGesture m_gesture = eGesture::kNone;
    bool m_multi = false;
    bool m_enabled = false;
    cCheatGestures* m_gestures = nullptr;
    std::string m_word = kDefaultWord;
    FrameSource m_frameSource;
};
