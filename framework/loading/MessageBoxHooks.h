#pragma once

// The loader thread builds the framework's shared message boxes as its very
// first step, and the last logo closes any that is open as it goes. These
// are the two operations it calls for that: the dialogs' own builder and
// closer unless replaced (tests replace them to watch the calls).
//
// Replace them before the loader thread is resumed; they are read, never
// written, while it runs.
using MessageBoxAction = void (*)();

struct sMessageBoxHooks {
    // Runs on the loader thread: builds the dialogs outside the tree and
    // queues them under the scene root.
    MessageBoxAction create = nullptr;
    // Runs on the main thread.
    MessageBoxAction close = nullptr;
};

// The dialogs' CreateMessageBoxes and CloseMessageBoxes.
sMessageBoxHooks DefaultMessageBoxHooks();
void SetMessageBoxHooks(const sMessageBoxHooks& hooks);

void CreateMessageBoxesHook();
void CloseMessageBoxesHook();
