/*
 * Keeps one set of message-box actions for the whole program, filled with the dialogs' own pair on
 * first use, and calls an action only when it is set.
 */
#include "framework/loading/MessageBoxHooks.h"

#include "framework/dialogs/MessageBox.h"

namespace {

sMessageBoxHooks& Hooks() {
    static sMessageBoxHooks hooks = DefaultMessageBoxHooks();
    return hooks;
}

} // namespace

sMessageBoxHooks DefaultMessageBoxHooks() { return {&CreateMessageBoxes, &CloseMessageBoxes}; }

void SetMessageBoxHooks(const sMessageBoxHooks& hooks) { Hooks() = hooks; }

void CreateMessageBoxesHook() {
    if (Hooks().create)
        Hooks().create();
}

void CloseMessageBoxesHook() {
    if (Hooks().close)
        Hooks().close();
}
