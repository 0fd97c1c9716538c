/*
 * Keeps a list of numbered logo children and one current index, and makes at most one of them
 * visible. OnCreated gathers the list and ties both arrows to the step methods, which work out a
 * wrapped index and pass it to SetIndex, where the index and the visibility change together.
 */
#include "game/ui/IconSwitcher.h"

#include "engine/core/Log.h"

cIconSwitcher::cIconSwitcher(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    Properties().BindIntMethods("logo", this, &cIconSwitcher::GetIndex, &cIconSwitcher::SetIndex);
}

cIconSwitcher::~cIconSwitcher() = default;

void cIconSwitcher::OnCreated() {
    cGameObject::OnCreated();
    m_logos.clear();
    FindNumbered(m_logos, "logo_", 1);
    if (cGameObject* prev = FindChild("prev"))
        prev->BindEvent("on_click", MakeDelegate(this, &cIconSwitcher::OnPrevClick));
    if (cGameObject* next = FindChild("next"))
        next->BindEvent("on_click", MakeDelegate(this, &cIconSwitcher::OnNextClick));
    if (m_logos.empty())
        LOG_WARN("Icon switcher \"%s\" has no \"logo_1\" child\n", GetName().c_str());
    // The index starts at -1, so this call gets past the early return in SetIndex and really sets
    // each logo's visibility.
    SetIndex(0);
}

void cIconSwitcher::SetIndex(int index) {
    if (index == m_current)
        return;
    m_current = index;
    for (size_t i = 0; i < m_logos.size(); ++i)
        m_logos[i]->SetVisible(static_cast<int>(i) == index);
}

void cIconSwitcher::StepBack() {
    // With no logo there is nothing to step to (the count would divide by 0).
    if (m_logos.empty())
        return;
    const int n = m_current - 1;
    // From index 0, n is -1 and the last logo is chosen: with 3 logos, index 2.
    SetIndex(n < 0 ? GetLogoCount() - 1 : n);
}

void cIconSwitcher::StepForward() {
    if (m_logos.empty())
        return;
    // An index set from outside may be negative: step from it into the list.
    const int count = GetLogoCount();
    // The remainder keeps the sign of its left side, hence the added count. With 3 logos, 2 gives
    // 3 % 3 = 0, and -5 gives -4 % 3 = -1, then 2.
    SetIndex(((m_current + 1) % count + count) % count);
}

void cIconSwitcher::OnPrevClick(cGameObject*) { StepBack(); }

void cIconSwitcher::OnNextClick(cGameObject*) { StepForward(); }

cGameObject* cIconSwitcher::Create(const std::string& name, cGameObject* parent) {
    return new cIconSwitcher(name, parent);
}
