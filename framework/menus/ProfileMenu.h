#pragma once
#include <string>

#include "framework/menus/UserListWindow.h"

// The profile menu: the player's profiles on the "profile_menu" layout,
// where "ok" makes the selected one current and every create, rename and
// delete goes on to the profile manager once the player has answered.
//
// Opening it from a menu:
//   auto* menu = new cProfileMenu("main_menu", nullptr); // queued under the camera
//   menu->BindEvent(cProfileMenu::kOnBack, handler);     // a profile was chosen
//   menu->Show();                                        // reads the names afresh
// Escape closes it without a choice (no "on_back"). Main thread only.
class cProfileMenu : public cUserListWindow {
public:
    static constexpr const char* kFormName = "Profile Menu";
    static constexpr const char* kSceneName = "profile_menu";
    static constexpr const char* kOnBack = "on_back";
    static constexpr const char* kOnCreateNew = "on_create_new";

    // The opener's name is not used: the form is always kFormName.
    cProfileMenu(const std::string& openerName, cGameObject* parent);
    ~cProfileMenu() override;

    void Show() override;
    bool OnInput() override;

protected:
    bool CanAdd(const wstring16& name) override;
    bool CanRename(const wstring16& oldName, const wstring16& newName) override;
    bool OnAdded(const wstring16& name) override;
    bool OnRenamed(const wstring16& oldName, const wstring16& newName) override;
    void OnChosen(const wstring16& name) override;
    bool OnDeleted(const wstring16& name) override;
    void OnItemBound(const wstring16& name, cGameObject* item) override;
    void DescribeRefusal(wstring16& title, wstring16& text) override;
};
