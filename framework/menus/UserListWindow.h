#pragma once
#include <string>

#include "engine/scene/GameWindow.h"
#include "framework/menus/UserList.h"

// A modal window that shows a user list (cUserList) on its layout.
class cUserListWindow : public cGameWindow, public cUserList {
public:
    cUserListWindow(const std::string& name, cGameObject* parent);
    ~cUserListWindow() override;
};
