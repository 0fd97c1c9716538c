#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/GameForm.h"

// A row of scene objects scrolled past a fixed place like a touch carousel:
// dragging moves the row, a flick moves it one item, a slow drag settles on
// the nearest item, Left and Right move one item. The items never move
// relative to the scroll parent; only its local translation changes, and
// only the components the axis selects take part.
//
// The pointer is the origin of the scene's pick ray, so with the
// orthographic camera it follows the mouse in scene units. Motion samples
// are timed by the list's own clock, which its Update advances, so a flick
// is judged by the frames the player saw. Main thread only.
class cScrollList3D : public cGameForm {
public:
    static constexpr size_t kMaxSamples = 30;
    static constexpr float kFlickWindow = 0.2f;

    cScrollList3D(const std::string& name, cGameObject* parent);
    ~cScrollList3D() override;

    bool OnInput() override;
    void OnEnableChanged() override;
    void Update(float dt) override;
    void Show() override;

    // Scrolls so that item index stands where the current one stands;
    // refused at the current index, out of range, on a null item, or while
    // a press or an animation is under way. A duration of 0 or less jumps.
    void ScrollTo(int index, float duration);
    void SetCurrent(int index);
    int GetCurrent() const { return m_current; }
    // The item nearest to where the current one would stand after a drag
    // by dragOffset, clamped to the items.
    int NearestIndex(const cVector3& dragOffset) const;

    void SetItems(const std::vector<cGameObject*>& items) { m_items = items; }
    const std::vector<cGameObject*>& GetItems() const { return m_items; }
    void SetScrollParent(cGameObject* parent) { m_pScrollParent = parent; }
    cGameObject* GetScrollParent() const { return m_pScrollParent; }
    bool IsAnimating() const { return m_bAnimating; }
    bool IsPressed() const { return m_bPressed; }
    bool IsDragging() const { return m_bDragging; }
    // 0 linear, 1 decelerating.
    int GetEaseMode() const { return m_easeMode; }
    float GetAnimationDuration() const { return m_duration; }
    float GetSnapDuration() const { return m_snapDuration; }
    float GetDragThreshold() const { return m_dragThreshold; }

protected:
    // The list came to rest.
    virtual void OnScrollSettled();
    virtual void OnCurrentChanged();

    std::vector<cGameObject*> m_items;

private:
    struct sSample {
        cVector3 displacement;
        double time;
    };

    void OnPressStarted(const cVector3& pointer);
    void OnPressedFrame(const cVector3& pointer);
    void OnArrowKeys();
    cVector3 PointerPosition() const;
    cVector3 AlongAxis(const cVector3& v) const;
    // A non-null item stands at the index.
    bool IsItem(int index) const;
    cVector3 ItemPosition(int index) const;
    cVector3 ParentTranslation() const;
    void SetParentTranslation(const cVector3& t);
    void AddSample();
    cVector3 GetRecentMotion(float window) const;
    void ApplyDrag();
    void Release();
    void Snap();
    void StartAnimation(const cVector3& target, float duration, int easeMode);

    std::deque<sSample> m_samples;
    cGameObject* m_pScrollParent = nullptr;
    bool m_bAnimating = false;
    bool m_bPressed = false;
    bool m_bDragging = false;
    float m_snapDuration = 0.3f;
    float m_remaining = 0.0f;
    float m_duration = 0.0f;
    float m_dragThreshold = 20.0f;
    int m_easeMode = 0;
    cVector3 m_pointer;
    cVector3 m_axis{1.0f, 0.0f, 0.0f};
    int m_current = 0;
    cVector3 m_pressPos;
    cVector3 m_lastPos;
    cVector3 m_animStart;
    cVector3 m_animTarget;
    double m_clock = 0.0;
};
