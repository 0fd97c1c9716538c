#include "engine/scene/GameWindow.h"

cGameWindow::cGameWindow(const std::string& name, cGameObject* parent) : cGameForm(name, parent) {}

// The object's own destructor takes it off the modal stack.
cGameWindow::~cGameWindow() = default;

void cGameWindow::Show() {
    cGameForm::Show();
    SetModal(true);
}

void cGameWindow::Close() {
    cGameForm::Close();
    SetModal(false);
}
