#pragma once
#include <cstdint>
#include <string>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"

// The "focus_group" object: the keyboard and the first game controller's
// stick move a focus among its direct children and Enter clicks the
// focused one (fires its "on_click"). In list mode the previous and next
// keys step through the children in order (wrapping only with "loop"); in
// free mode ("free_control") the arrows jump to the nearest child in that
// screen direction within "max_dist". A held stick steps again every half
// second, a held key only once. The children show the focus by their
// "normal", "focused" and "pushed" clips and motions; "on_set_focus" fires
// with the child that got the focus.
//
// A child takes part unless its "not_focused" property is "true", and only
// while it is visible and enabled itself. Key codes are packed as the input
// manager's IsCodePressed takes them: (record << 8) | entry.
//
// Properties: "loop" (bool), "vertical" (write only: up and down arrows in
// place of left and right), "free_control" (bool), "max_dist" (float) and
// "focus" (write only: the name of the child to focus).
class cGameFocusGroup : public cGameObject {
public:
    static constexpr float kRepeatSeconds = 0.5f;
    static constexpr float kDefaultMaxDist = 60.0f;
    static constexpr int kEnterCode = 0x100;
    static constexpr const char* kOnSetFocus = "on_set_focus";
    // Free-mode directions as ClassifyDirection names them (y grows upwards).
    enum eDirection { kLeft = 0, kUp = 1, kDown = 2, kRight = 3 };

    cGameFocusGroup(const std::string& name, cGameObject* parent);
    ~cGameFocusGroup() override;

    // Focuses a focusable direct child; null or a child that cannot take the
    // focus clears it (the focused child then plays "normal"). True when the
    // child got the focus.
    bool SetFocus(cGameObject* child);
    cGameObject* GetFocused();
    bool IsFocusable(const cGameObject* child) const;
    void FocusNext();
    void FocusPrev();
    // Focuses the nearest focusable child in the direction; false when none
    // lies there within max_dist.
    bool MoveInDirection(int direction);
    // The direction in which the candidate's box lies from the current one,
    // and the weighted offset between their centres (the coordinate across
    // the asked direction counts double).
    static int ClassifyDirection(const cBoundBox& current, const cBoundBox& candidate, cVector3& offset,
                                 int direction);
    // The first controller's stick held towards an arrow key's direction.
    static bool IsStickPressed(int key);

    bool GetLoop() const { return m_loop; }
    bool GetFreeControl() const { return m_freeControl; }
    float GetMaxDist() const { return m_maxDist; }
    int GetPreviousKey() const { return m_previousKey; }
    int GetNextKey() const { return m_nextKey; }

    void OnCreated() override;
    bool OnInput() override;
    void OnEnableChanged() override;
    void Update(float dt) override;
    const char* GetTypeName() const override { return "focus_group"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    static void Play(cGameObject* object, const char* name);
    void SetVertical(bool vertical);
    void SetFocusByName(const std::string& name);
    void StepInList();
    void StepFree();
    void Accept();

    float m_repeatTimer = 0.0f;
    std::string m_focusName;
    cGameObject* m_focused = nullptr;
    bool m_loop = false;
    bool m_lastEnabled = true;
    bool m_stickNavigation = true;
    bool m_acceptEnabled = true;
    bool m_freeControl = false;
    bool m_pushedPending = false;
    float m_maxDist = kDefaultMaxDist;
    int32_t m_previousKey = 203;
    int32_t m_nextKey = 205;
    int32_t m_acceptKey = kEnterCode;
};
