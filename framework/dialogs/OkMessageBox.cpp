#include "framework/dialogs/OkMessageBox.h"

#include "engine/core/StringUtils.h"
#include "framework/dialogs/MessageBox.h"
#include "framework/notices/OkMessage.h"

void InstallOkMessageBox() {
    SetOkMessageHandler([](const sOkMessage& message) {
        if (message.kind == eMessageText::kTextKeys)
            cMessageBox().OkByTextIds(message.title, message.text);
        else
            ShowOkBox(ToWide(message.title), ToWide(message.text));
    });
}
