#pragma once
#include <functional>
#include <string>
#include <utility>

// The Ok message box as the framework's services ask for it (the damaged
// profile list, the cheat switch). The message-box service installs a
// handler that shows it; every message is also written to the log, so a
// message shown before the dialogs exist (or without a display) is not lost.
// Main thread only.

enum class eMessageText {
    kTextKeys, // title and text are keys of the localised texts
    kLiteral,  // title and text are shown as they are
};

struct sOkMessage {
    sOkMessage() = default;
    sOkMessage(std::string title, std::string text, eMessageText kind = eMessageText::kTextKeys,
               std::function<void()> onOk = {})
        : title(std::move(title)), text(std::move(text)), kind(kind), onOk(std::move(onOk)) {}

    std::string title;
    std::string text;
    eMessageText kind = eMessageText::kTextKeys;
    // Runs when the player answers the box with OK; never for a message
    // that is not shown (no handler, or the box was busy).
    std::function<void()> onOk;

    // The same words of the same kind: what the player reads.
    bool operator==(const sOkMessage& other) const {
        return title == other.title && text == other.text && kind == other.kind;
    }
};

using OkMessageHandler = std::function<void(const sOkMessage& message)>;

// Installs the handler (an empty one removes it); answers the one before.
OkMessageHandler SetOkMessageHandler(OkMessageHandler handler);
// Logs the message, then hands it to the handler when there is one.
void ShowOkMessage(const sOkMessage& message);
