#pragma once
#include <map>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Singleton.h"
#include "engine/math/Vector3.h"
#include "engine/render/GraphicsCamera.h"
#include "engine/render/ModelInstance.h"
#include "engine/scene/CursorPicture.h"
#include "platform/window/WindowCursor.h"

// The mouse cursor, shown one of three ways:
// - software (both switches off): a small model drawn every frame at the
//   mouse position through the manager's own orthographic camera, after the
//   scene; the window shows no pointer then;
// - hardware ("hardware_cursor"): the window's colour cursor made from the
//   picture of the cursor's name; a name without one shows the arrow;
// - system ("system_cursor"): the window's arrow.
// Only one of them is ever visible. Game code names the cursor it wants;
// the switch happens at the next Update. Both switches are saved settings,
// bound in the settings store, so loading the settings applies them.
//
// A frame of the game: Update(step) in the update, DrawCursor() after the
// scene in the render. Main thread only.
class cCursorManager : public Singletone<cCursorManager> {
public:
    // Depth the software cursor is drawn at, between the camera's planes.
    static constexpr float kDrawDepth = -5.0f;

    ~cCursorManager() override;

    // The camera over the design screen (the graphics object's virtual
    // screen, else 1024 x 768), near 1 and far 2000, looking from
    // (0, 0, -1000) at the origin. Called again once the device exists.
    void SetupCamera();

    // The software cursor of the name draws the model ("file.mesh").
    void AddCursor(const std::string& name, const std::string& modelName);
    // Where the model is drawn relative to the mouse position.
    void SetCursorOffset(const std::string& name, const cVector3& offset);
    // Enters the picture under the id, as a program's cursor resource.
    void SetCursorResource(int id, const sCursorPicture& picture);
    // The hardware cursor of the name becomes the window cursor made from
    // the id's picture; a name that has one keeps it. An id without a
    // picture, or one that cannot be read, adds nothing (logged).
    void AddResourceCursor(const std::string& name, int resourceId);
    // The cursor to switch to at the next Update.
    void SetCursorName(const std::string& name);

    // Shows or hides the cursor and gives the window the pointer that goes
    // with the mode: the hardware cursor of the current name, else the
    // arrow in hardware or system mode, else none.
    void Apply(bool show);
    // Unchanged does nothing; otherwise a name asked for since the last
    // Update is dropped and the current cursor applied again at once.
    void SetHardwareCursor(bool on);
    void SetSystemCursor(bool on);

    // Switches to the asked-for name, then plays the drawn cursor's clip on
    // by dt (not in hardware mode; a stopped clip keeps its pose).
    void Update(float dt);
    // The software cursor at the input manager's cursor position; nothing
    // in the other modes, while hidden, without a model, or while the
    // window is inactive (the arrow stands in for it then).
    void DrawCursor();

    bool GetHardwareCursor() const { return m_hardware; }
    bool GetSystemCursor() const { return m_system; }
    bool IsShown() const { return m_shown; }
    // Whether DrawCursor draws the software cursor now.
    bool IsSoftwareCursorVisible() const;
    const std::string& GetCursorName() const { return m_currentName; }
    const std::string& GetRequestedName() const { return m_requestedName; }
    const cModelInstance* GetCurrentModel() const { return m_currentModel; }
    const cVector3& GetOffset() const { return m_offset; }
    // The hardware cursor of the name, or null.
    WindowCursorHandle GetHandle(const std::string& name) const;
    cGraphicsCamera& GetCamera() { return m_camera; }

private:
    friend class Singletone<cCursorManager>;
    cCursorManager();

    void BindSettings();
    void SwitchToRequested();
    void OnActivate(bool active);
    // The handle of the current name when there is one, else the arrow.
    WindowCursorHandle HardwareOrArrow() const;
    static void SetWindowPointer(WindowCursorHandle cursor);
    static WindowCursorHandle Arrow();

    std::map<std::string, cModelInstance> m_models;
    std::map<std::string, std::string> m_modelNames;
    std::map<std::string, cVector3> m_offsets;
    std::map<std::string, WindowCursorHandle> m_handles;
    std::map<int, sCursorPicture> m_pictures;
    cModelInstance* m_currentModel = nullptr;
    cVector3 m_offset;
    cGraphicsCamera m_camera;
    std::string m_currentName;
    std::string m_requestedName;
    bool m_shown = false;
    bool m_hardware = false;
    bool m_system = false;
    bool m_inactive = false;
    bool m_settingsBound = false;
    cDelegatePtr m_activationListener;
};
