/*
 * Passes name and parent to the window base; Init fills the list later.
 */
#include "framework/menus/UserListWindow.h"

cUserListWindow::cUserListWindow(const std::string& name, cGameObject* parent) : cGameWindow(name, parent) {}

cUserListWindow::~cUserListWindow() = default;
