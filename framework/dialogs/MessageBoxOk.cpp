/*
 * Sends the button and both keys to the same answer, Answer(kOnOk); the keys answer but still let
 * the input pass on.
 */
#include "framework/dialogs/MessageBoxOk.h"

cMessageBoxOk::cMessageBoxOk() : cDialogForm(kFormName, kScene) {
    BindEvent(kOnOk, cDelegatePtr());
    BindAnswer(kOkPath, "on_click", &cMessageBoxOk::OnOkClicked);
}

cMessageBoxOk::~cMessageBoxOk() = default;

bool cMessageBoxOk::OnInput() {
    if (EscapeReleased() || EnterPressed())
        Answer(kOnOk);
    return false;
}

void cMessageBoxOk::OnOkClicked(cGameObject*) { Answer(kOnOk); }
