/*
 * Follows the pointer over registered targets and moves a hint window through waiting, shown and
 * leaving. PreInput marks the pass as blocked, OnInput clears the mark and updates m_hovered, and
 * PostInput and Update then act on both. With m_hovered alone set the delay is running; with
 * m_shown set too the hint is up; with m_shown alone the window is on its way out. Targets and
 * windows are held as plain pointers, so their "on_delete" events must reach the manager to keep
 * those pointers valid.
 */
#include "framework/dialogs/HintManager.h"

#include <algorithm>

#include "engine/scene/PointerInput.h"
#include "framework/dialogs/HintWindow.h"

// Both delegates are made once and kept, so one handler serves many objects and UnbindWindow can
// recognise it later by comparison.
cHintManager::cHintManager(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent),
      m_onTargetDeleted(MakeDelegate(this, &cHintManager::OnTargetDeleted)),
      m_onWindowDeleted(MakeDelegate(this, &cHintManager::OnWindowDeleted)) {}

cHintManager::~cHintManager() {
    // Windows that outlive us must not call back: every window still
    // carrying our "on_delete" handler (ready-made ones, the one shown, one
    // whose target was given another window since) is let go first.
    for (cHintWindow* window : m_watched)
        UnbindWindow(window);
    m_watched.clear();
    // Taking the last entry each time shifts no others, and RemoveObject also closes a visible
    // window of the hovered target.
    while (!m_entries.empty())
        RemoveObject(m_entries.back().target);
}

// Clears the handler only while it is still ours; one that somebody else has bound since stays in
// place.
void cHintManager::UnbindWindow(cHintWindow* window) {
    if (window && DelegatesEqual(window->GetEventHandler("on_delete"), m_onWindowDeleted))
        window->BindEvent("on_delete", cDelegatePtr());
}

// Registration keeps at most one entry per target, so the first match is the only one.
int cHintManager::FindEntry(const cGameObject* target) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].target == target)
            return static_cast<int>(i);
    return -1;
}

cGameObject* cHintManager::GetHoveredTarget() const {
    return m_hovered >= 0 ? m_entries[static_cast<size_t>(m_hovered)].target : nullptr;
}

void cHintManager::AddObjectHint(cGameObject* target, const cHintWindowRef& ref) {
    cHintEntry entry;
    entry.target = target;
    entry.window = ref.window;
    entry.factory = ref.factory;
    AddEntry(entry);
}

void cHintManager::AddEntry(const cHintEntry& entry) {
    if (!entry.target)
        return;
    WatchWindow(entry.window);
    const int index = FindEntry(entry.target);
    if (index >= 0) {
        // Overwriting in place keeps the index, so m_hovered stays valid, and the target's
        // "on_delete" is already bound.
        m_entries[static_cast<size_t>(index)] = entry;
        return;
    }
    entry.target->BindEvent("on_delete", m_onTargetDeleted);
    m_entries.push_back(entry);
}

void cHintManager::WatchWindow(cHintWindow* window) {
    if (!window)
        return;
    window->BindEvent("on_delete", m_onWindowDeleted);
    // A window shared by several targets is bound again each time but listed once.
    if (std::find(m_watched.begin(), m_watched.end(), window) == m_watched.end())
        m_watched.push_back(window);
}

void cHintManager::HideIfHovered(int index) {
    // The -1 test matters: with nothing hovered, -1 would equal m_hovered. It also lets callers
    // pass m_hovered unchecked.
    if (index < 0 || index != m_hovered)
        return;
    if (m_shown)
        m_shown->FadeOut();
    // m_shown is kept on purpose, so OnInput can wait for the window to vanish before it looks for
    // another target.
    m_hovered = -1;
}

void cHintManager::RegisterHint(cGameObject* target, const cHintWindowRef& ref) {
    const int index = FindEntry(target);
    if (index < 0) {
        AddObjectHint(target, ref);
        return;
    }
    HideIfHovered(index);
    WatchWindow(ref.window);
    cHintEntry& entry = m_entries[static_cast<size_t>(index)];
    entry.window = ref.window;
    entry.factory = ref.factory;
}

void cHintManager::SetHintEnabled(cGameObject* target, bool enabled) {
    const int index = FindEntry(target);
    if (index < 0)
        return;
    // Of the methods here only the hover scan in OnInput reads this flag; ShowHintFor presents a
    // disabled target all the same.
    m_entries[static_cast<size_t>(index)].enabled = enabled;
    if (!enabled)
        HideIfHovered(index);
}

void cHintManager::SetHintRect(cGameObject* target, const cBoundBox& anchor) {
    const int index = FindEntry(target);
    if (index < 0)
        return;
    m_entries[static_cast<size_t>(index)].anchor = anchor;
    m_entries[static_cast<size_t>(index)].hasAnchor = true;
}

void cHintManager::OnEnableChanged() {
    cGameObject::OnEnableChanged();
    if (!IsEnabled())
        HideIfHovered(m_hovered);
}

void cHintManager::HideHint() {
    // A hover still waiting for its delay is left alone, as no window is up yet.
    if (m_shown && m_shown->IsVisible()) {
        m_shown->FadeOut();
        m_hovered = -1;
        m_shown = nullptr;
    }
}

cHintWindow* cHintManager::TakeWindow(cHintEntry& entry) {
    if (entry.window)
        return entry.window;
    // Stays null when the factory stores nothing. A made window is not written into the entry, so
    // the next showing asks the factory again.
    cHintWindow* made = nullptr;
    InvokeDelegate(entry.factory, &made);
    if (made)
        made->SetDeleteOnClose(true);
    return made;
}

void cHintManager::Present(cHintEntry& entry) {
    cHintWindow* window = TakeWindow(entry);
    // m_shown stays null here, so Update tries again on each call while the hover lasts.
    if (!window)
        return;
    window->LoadMaterials();
    if (entry.hasAnchor)
        window->SetAnchorRect(entry.anchor);
    entry.target->LoadMaterials();
    // Watching comes before showing, so the deletion of a factory's window also clears m_shown.
    WatchWindow(window);
    m_shown = window;
    window->ShowNextTo(entry.target);
}

void cHintManager::ShowHintFor(cGameObject* target, bool pin) {
    // Set before the lookup, so even an unregistered target suspends tracking until a call with
    // false.
    m_pinned = pin;
    if (!pin)
        return;
    const int index = FindEntry(target);
    if (index < 0)
        return;
    if (m_hovered != index) {
        if (m_shown)
            m_shown->FadeOut();
        m_shown = nullptr;
        m_hovered = index;
    }
    // A target already hovered but still waiting gets its window now, without the rest of the
    // delay.
    if (!m_shown)
        Present(m_entries[static_cast<size_t>(index)]);
}

void cHintManager::RemoveObject(cGameObject* target) {
    const int index = FindEntry(target);
    if (index < 0)
        return;
    if (index == m_hovered) {
        if (m_shown && m_shown->IsVisible()) {
            m_shown->CloseNow();
            m_shown = nullptr;
        }
        m_hovered = -1;
    } else if (m_hovered > index) {
        // Erasing shifts later entries down by one: with entry 3 hovered and entry 1 removed, the
        // hovered one is now at 2.
        --m_hovered;
    }
    target->BindEvent("on_delete", cDelegatePtr());
    m_entries.erase(m_entries.begin() + index);
}

void cHintManager::OnWindowDeleted(cGameObject* window) {
    // Addresses only: the window is being destroyed.
    std::erase_if(m_watched, [window](const cHintWindow* w) { return static_cast<const cGameObject*>(w) == window; });
    if (window && static_cast<const cGameObject*>(m_shown) == window)
        m_shown = nullptr;
    // The entry itself stays registered and falls back on its factory, if it has one.
    for (cHintEntry& entry : m_entries)
        if (entry.window && static_cast<const cGameObject*>(entry.window) == window)
            entry.window = nullptr;
}

bool cHintManager::IsHit(cGameObject* target) { return pointer::HitsOwnModel(*target); }

void cHintManager::PreInput() {
    cGameObject::PreInput();
    m_inputBlocked = true;
}

bool cHintManager::OnInput() {
    m_inputBlocked = false;
    if (m_pinned)
        return false;
    if (m_shown) {
        // The pointer has left but the window may still be visible; no new target is looked for
        // until it is gone.
        if (m_hovered < 0) {
            if (!m_shown->IsVisible())
                m_shown = nullptr;
            return false;
        }
        cGameObject* target = m_entries[static_cast<size_t>(m_hovered)].target;
        if (!(target->IsVisible() && IsHit(target))) {
            m_shown->FadeOut();
            m_hovered = -1;
        }
        return false;
    }
    // Leaving before the delay has run out cancels the hover; the next target is looked for in a
    // later pass.
    if (m_hovered >= 0) {
        if (!IsHit(m_entries[static_cast<size_t>(m_hovered)].target))
            m_hovered = -1;
        return false;
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        cHintEntry& entry = m_entries[i];
        if (entry.enabled && entry.target->IsEffectivelyVisible() && IsHit(entry.target)) {
            m_hovered = static_cast<int>(i);
            m_hoverTime = 0.0f;
            break;
        }
    }
    return false;
}

void cHintManager::PostInput() {
    cGameObject::PostInput();
    // A window above the targets took this round's input. Its owner may
    // stand still until that window closes (a level under its award), so a
    // fade would never run and the hint would stay over the window: it
    // goes at once instead.
    if (!m_inputBlocked || m_pinned || m_hovered < 0 || !m_shown || !m_shown->IsVisible())
        return;
    // m_shown is left set; a later OnInput drops it once the window is no longer visible.
    m_shown->SelectState(cGameForm::kClosed);
    m_hovered = -1;
}

void cHintManager::Update(float dt) {
    cGameObject::Update(dt);
    if (m_hovered < 0 || m_pinned)
        return;
    // This drops a waiting hover as well, so the delay starts afresh after the block.
    if (m_inputBlocked) {
        HideIfHovered(m_hovered);
        return;
    }
    m_hoverTime += dt;
    cHintEntry& entry = m_entries[static_cast<size_t>(m_hovered)];
    // A target that disappears takes its hint with it, shown or pending.
    if (!entry.target->IsEffectivelyVisible()) {
        if (m_shown && m_shown->IsVisible()) {
            m_shown->CloseNow();
            m_shown = nullptr;
        }
        m_hovered = -1;
        return;
    }
    // With a delay of 1.0 and steps of 0.25, the fourth update reaches 1.0 and shows the hint. The
    // m_shown test keeps later updates from presenting it again.
    if (m_hoverTime >= m_delay && !m_shown)
        Present(entry);
}
