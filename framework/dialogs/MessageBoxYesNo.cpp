/*
 * Routes both buttons and both keys through AnswerWhileOpen, which passes an answer on only while
 * IsOpen() holds.
 */
#include "framework/dialogs/MessageBoxYesNo.h"

cMessageBoxYesNo::cMessageBoxYesNo() : cDialogForm(kFormName, kScene) {
    BindEvent(kOnYes, cDelegatePtr());
    BindEvent(kOnNo, cDelegatePtr());
    BindAnswer(kYesPath, "on_click", &cMessageBoxYesNo::OnYesClicked);
    BindAnswer(kNoPath, "on_click", &cMessageBoxYesNo::OnNoClicked);
}

cMessageBoxYesNo::~cMessageBoxYesNo() = default;

bool cMessageBoxYesNo::AnswerWhileOpen(const char* event) { return IsOpen() && Answer(event); }

bool cMessageBoxYesNo::OnInput() {
    // Escape is tested first, so it wins when both keys report at once. The input is consumed even
    // if no answer went out.
    if (EscapeReleased()) {
        AnswerWhileOpen(kOnNo);
        return true;
    }
    if (EnterPressed()) {
        AnswerWhileOpen(kOnYes);
        return true;
    }
    return false;
}

void cMessageBoxYesNo::OnYesClicked(cGameObject*) { AnswerWhileOpen(kOnYes); }
void cMessageBoxYesNo::OnNoClicked(cGameObject*) { AnswerWhileOpen(kOnNo); }
