#pragma once
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

// The "icon_switcher" scene object: a carousel that shows one of its
// children "logo_1", "logo_2", ... at a time. Its children "prev" and "next"
// step through them, wrapping at both ends; the integer property "logo" is
// the index of the shown one (0 for "logo_1"), so the profile window can
// read and set the player's logo through it.
//
// Main thread only, like the scene's input pass and its properties.
class cIconSwitcher : public cGameObject {
public:
    static constexpr const char* kTypeName = "icon_switcher";

    cIconSwitcher(const std::string& name, cGameObject* parent);
    ~cIconSwitcher() override;

    const char* GetTypeName() const override { return kTypeName; }
    // Collects the logos, binds "prev" and "next", then shows the first logo.
    void OnCreated() override;

    // Shows the logo of that index and hides the others; an index outside
    // the list hides every logo but is still what "logo" reads.
    void SetIndex(int index);
    int GetIndex() const { return m_current; }
    int GetLogoCount() const { return static_cast<int>(m_logos.size()); }
    // Steps with wrap-around; without any logo they change nothing.
    void StepBack();
    void StepForward();

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    void OnPrevClick(cGameObject* sender);
    void OnNextClick(cGameObject* sender);

    std::vector<cGameObject*> m_logos;
    int m_current = -1;
};
