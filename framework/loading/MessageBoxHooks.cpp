#include "framework/loading/MessageBoxHooks.h"

namespace {

sMessageBoxHooks& Hooks() {
    static sMessageBoxHooks hooks;
    return hooks;
}

} // namespace

void SetMessageBoxHooks(const sMessageBoxHooks& hooks) { Hooks() = hooks; }

const sMessageBoxHooks& GetMessageBoxHooks() { return Hooks(); }

void CreateMessageBoxesHook() {
    if (Hooks().create)
        Hooks().create();
}

void CloseMessageBoxesHook() {
    if (Hooks().close)
        Hooks().close();
}
