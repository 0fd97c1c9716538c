#pragma once
#include <memory>
#include <string>

#include "platform/window/InputKeys.h"
#include "engine/input/KeyStateBuffer.h"
#include "engine/core/Singleton.h"

class cSdlInputSource;
class cSdlPadReader;
struct sInputSample;

// The engine's input: once per frame Update samples keyboard, mouse and the
// optional game controllers into plain state that the rest of the engine
// reads directly. Each device keeps this update's and the previous update's
// sample (cKeyStateBuffer), so presses and releases show as differences.
class cInputManager : public Singletone<cInputManager> {
public:
    // The key-state records by index.
    enum eRecord {
        kRecordKeyboard = 0,  // by DirectInput key code (InputKeys.h): 0 or 0x80
        kRecordKeyGroups = 1, // eKeyGroup entries: 0 or 1
        kRecordMouse = 2,     // eMouseButton entries: 0 or 1
        kRecordFirstPad = 3,  // controllers 1-4 in records 3-6: buttons 0..31, 0 or 0x80
        kRecordCount = 7,
    };
    enum eKeyGroup { kGroupEnter = 0, kGroupAlt = 1, kGroupCtrl = 2, kGroupShift = 3 };
    enum eMouseButton { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2, kMouseFourth = 3 };
    static constexpr int kMaxPads = 4;
    // A packed key code is (record << 8) | entry; this record means "no key".
    static constexpr int kNoKeyRecord = 15;

    // Connects the manager to the window's events and to the application's
    // activation (when the application exists) and, when asked, opens up to
    // four game controllers. A second call changes nothing.
    bool Init(bool controllers);
    bool IsInitialised() const;

    // One sampling pass; dt is not used. Always true. Before Init nothing changes.
    bool Update(float dt);

    // The text typed since the previous update, every piece once and in
    // the order the window system sent it; a held key types again only
    // through the system's key repeat. True when out is not empty.
    bool GetTypedText(std::u16string& out) const;

    // The application's activation listener: while inactive nothing new is
    // read (releases are still noted) and latched presses stay as they are.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }

    // Records by index; an index outside 0..6 gives an always-empty record.
    const cKeyStateBuffer& GetRecord(int index) const;
    const cKeyStateBuffer& Keyboard() const { return m_records[kRecordKeyboard]; }
    const cKeyStateBuffer& KeyGroups() const { return m_records[kRecordKeyGroups]; }
    const cKeyStateBuffer& MouseButtons() const { return m_records[kRecordMouse]; }

    // Starts a new sample of the mouse buttons with one button set, the
    // others as they were: for scenes driven without a window (tests, tools).
    void SetMouseButton(int button, bool down);

    // The same tests for a packed key code; the "no key" record is never down.
    bool IsCodeDown(int code) const;
    bool IsCodePressed(int code) const;
    bool IsCodeReleased(int code) const;

    // Mouse motion of this update (pixels) and the wheel (120 per notch, away from the user positive).
    float GetMouseX() const { return m_mouseX; }
    float GetMouseY() const { return m_mouseY; }
    float GetMouseWheel() const { return m_mouseWheel; }
    // The cursor in client pixels (the application's last mouse position); z is always 0.
    float GetCursorX() const { return m_cursorX; }
    float GetCursorY() const { return m_cursorY; }
    float GetCursorZ() const { return m_cursorZ; }
    // Controller sticks, -10..10.
    int GetPadCount() const;
    float GetPadX(int pad) const;
    float GetPadY(int pad) const;

private:
    friend class Singletone<cInputManager>;
    cInputManager();
    ~cInputManager() override;

    void UpdateKeyboard();
    void UpdateMouse();
    void UpdatePads();

    std::unique_ptr<cSdlInputSource> m_source;
    std::unique_ptr<cSdlPadReader> m_pads;
    std::unique_ptr<sInputSample> m_sample;
    cKeyStateBuffer m_records[kRecordCount];
    cKeyStateBuffer m_emptyRecord;
    float m_padX[kMaxPads] = {};
    float m_padY[kMaxPads] = {};
    float m_mouseX = 0.0f;
    float m_mouseY = 0.0f;
    float m_mouseWheel = 0.0f;
    float m_cursorX = 0.0f;
    float m_cursorY = 0.0f;
    float m_cursorZ = 0.0f;
    std::u16string m_typedText;
    bool m_active = true;
    bool m_listening = false;
};
