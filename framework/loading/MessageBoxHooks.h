#pragma once

// The framework's shared message boxes are built by the loader thread as
// its very first step, and any that is open is closed when the last logo
// has gone. The dialogs live in a library of their own; it installs its
// two operations here at start-up. Until it does, both do nothing.
//
// Install before the loader thread is resumed; the hooks are read, never
// written, while it runs.
using MessageBoxAction = void (*)();

struct sMessageBoxHooks {
    // Runs on the loader thread: builds the dialogs outside the tree and
    // queues them under the scene root.
    MessageBoxAction create = nullptr;
    // Runs on the main thread.
    MessageBoxAction close = nullptr;
};

void SetMessageBoxHooks(const sMessageBoxHooks& hooks);
const sMessageBoxHooks& GetMessageBoxHooks();

void CreateMessageBoxesHook();
void CloseMessageBoxesHook();
