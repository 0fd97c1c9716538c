/*
 * Holds the single installed message handler and passes each message first to the log, then to
 * that handler if one is set.
 */
#include "framework/notices/OkMessage.h"

#include <utility>

#include "engine/core/Log.h"

namespace {

// Built on first use, so a handler can be installed even during static initialisation.
OkMessageHandler& InstalledOkHandler() {
    static OkMessageHandler handler;
    return handler;
}

} // namespace

OkMessageHandler SetOkMessageHandler(OkMessageHandler handler) {
    return std::exchange(InstalledOkHandler(), std::move(handler));
}

void ShowOkMessage(const sOkMessage& message) {
    LOG_MSG("Message to the player: %s%s / %s", message.kind == eMessageText::kTextKeys ? "text keys " : "",
            message.title.c_str(), message.text.c_str());
    // A copy: the handler may install another one while it runs.
    const OkMessageHandler handler = InstalledOkHandler();
    if (handler)
        handler(message);
}
