#pragma once
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/math/BoundBox.h"
#include "engine/scene/GameObject.h"

class cHintWindow;

// A hint window ready-made (reused on every hover, the caller's) or a
// factory: a delegate whose Invoke gets a cHintWindow** and stores a new
// window there (the window then closes itself for good: delete-on-close).
struct cHintWindowRef {
    cHintWindow* window = nullptr;
    cDelegatePtr factory;
};

// One target's hint.
struct cHintEntry {
    cGameObject* target = nullptr; // not owned
    bool enabled = true;
    cHintWindow* window = nullptr;
    cDelegatePtr factory;
    cBoundBox anchor; // the area the window clears, relative to the target
    bool hasAnchor = false;
};

// Shows hints beside the objects under the pointer: a scene object a screen
// puts into its tree (it draws nothing). Once the pointer has stayed over a
// registered target for the delay, the target's window is shown beside it;
// it is hidden as soon as the pointer leaves or the target disappears.
// Targets are tested in registration order; the first hit wins. A target's
// deletion drops its entry (through its "on_delete").
//
// Main thread only: the input pass and the update drive it.
class cHintManager : public cGameObject {
public:
    static constexpr float kDefaultDelay = 1.0f;

    cHintManager(const std::string& name, cGameObject* parent);
    // Drops every entry, last first, unbinding the targets' "on_delete".
    ~cHintManager() override;

    // A new entry (enabled, no anchor) for the target, or, for a target
    // that has one, all of its fields replaced.
    void AddObjectHint(cGameObject* target, const cHintWindowRef& ref);
    void AddEntry(const cHintEntry& entry);
    // Replaces only the window and factory of a target's entry (hiding its
    // window when it is the one shown); a new entry otherwise.
    void RegisterHint(cGameObject* target, const cHintWindowRef& ref);
    void SetHintEnabled(cGameObject* target, bool enabled);
    void SetHintRect(cGameObject* target, const cBoundBox& anchor);
    // Disabling the manager (SetEnabled) hides a shown window.
    void OnEnableChanged() override;
    // Hides the shown window and forgets the hover.
    void HideHint();
    // pin: shows the target's hint now and suspends hover tracking; false
    // resumes it.
    void ShowHintFor(cGameObject* target, bool pin);
    // The target's "on_delete": its entry goes, a window shown for it closes.
    void RemoveObject(cGameObject* target);

    // Every input pass reaches the manager here, blocked or not.
    void PreInput() override;
    // The hover test; never consumes the input.
    bool OnInput() override;
    // A hint still up when no input reached the manager this round goes at
    // once (see the .cpp).
    void PostInput() override;
    // The object update, then the hover delay. While the input pass does
    // not reach the hover test (a modal window above the targets takes the
    // input) nothing counts as hovered.
    void Update(float dt) override;

    void SetDelay(float seconds) { m_delay = seconds; }
    float GetDelay() const { return m_delay; }
    cGameObject* GetHoveredTarget() const;
    cHintWindow* GetShownWindow() const { return m_shown; }
    const std::vector<cHintEntry>& GetEntries() const { return m_entries; }

protected:
    // Whether the pointer is on the target: by default the pick ray hits
    // the target's own collision model. An owner whose targets are hovered
    // by other rules (a model made of children) answers here instead.
    virtual bool IsHit(cGameObject* target);

private:
    int FindEntry(const cGameObject* target) const;
    // The entry's window, or a new one from its factory; null without either.
    cHintWindow* TakeWindow(cHintEntry& entry);
    void Present(cHintEntry& entry);
    // Hides the shown window when the hovered entry is at index.
    void HideIfHovered(int index);
    // Ready-made windows from their registration on, made ones from their
    // showing: their "on_delete" tells us they are going.
    void WatchWindow(cHintWindow* window);
    void UnbindWindow(cHintWindow* window);
    // A window we showed is going: it is neither shown nor reused any more.
    void OnWindowDeleted(cGameObject* window);
    void OnTargetDeleted(cGameObject* target) { RemoveObject(target); }

    std::vector<cHintEntry> m_entries;
    float m_delay = kDefaultDelay;
    float m_hoverTime = 0.0f;
    int m_hovered = -1; // index into m_entries
    cHintWindow* m_shown = nullptr;
    // Every window carrying our "on_delete" handler, until it goes.
    std::vector<cHintWindow*> m_watched;
    bool m_pinned = false;
    // The last input pass stopped before the hover test.
    bool m_inputBlocked = false;
    cDelegatePtr m_onTargetDeleted;
    cDelegatePtr m_onWindowDeleted;
};
