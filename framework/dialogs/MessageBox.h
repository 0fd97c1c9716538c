#pragma once
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/StringUtils.h"

// The three shared modal dialogs every screen uses: an Ok box, a Yes/No box
// and an edit box. They are built once, live under the scene camera (the
// root when there is none) for the whole run and are filled and shown again
// and again; callers never own them, and answers come back only through the
// handlers a caller binds when it shows one (each handler is invoked with a
// null sender).
//
// Threads: CreateMessageBoxes may run on any thread (the loading thread
// builds them); it only makes detached subtrees and queues them through the
// scene manager's re-parent queue. A dialog becomes usable at the main
// thread's next scene update, when it has arrived in the tree. Every
// other call here is for the main thread.

// Builds whichever dialog does not exist yet (nor waits in the queue), in
// the order Ok, Yes/No, edit box, and queues each under the scene camera. A
// dialog whose scene is missing is built empty (logged) and still answers.
void CreateMessageBoxes();

// Whether each dialog has arrived in the tree and can be shown.
bool AreMessageBoxesReady();

// A request to show a dialog that is appearing or working, or before it
// has arrived, is dropped (false). Otherwise the title and text are set,
// the handlers replace the previous caller's, and the dialog comes to the
// front, modal. A showing is answered at most once: the dialog closes and
// then the one handler of that answer runs, so it may show a dialog again.
bool ShowOkBox(const wstring16& title, const wstring16& text);
bool ShowOkBoxWithHandler(const wstring16& title, const wstring16& text, const cDelegatePtr& onOk);
bool ShowYesNoBox(const wstring16& title, const wstring16& text, const cDelegatePtr& onYes, const cDelegatePtr& onNo);
// The field starts with fieldText (UTF-8). onEdit runs after every change
// of the field made by the player.
bool ShowEditBox(const wstring16& title, const wstring16& text, const std::string& fieldText,
                 const cDelegatePtr& onAccept, const cDelegatePtr& onCancel, const cDelegatePtr& onEdit);

// Closes every dialog that is visible, calling no handler.
void CloseMessageBoxes();

// Whether one of the three dialogs is visible (what the game's map objects
// wait on before they take a click).
bool IsAnyMessageBoxVisible();

// The edit field's text without leading and trailing blanks and control
// characters; empty before the edit box exists.
std::string GetEditBoxText();

// Removes leading, then trailing characters whose code is 32 or less.
wstring16 TrimWhitespace(const wstring16& text);

// The same calls, chainable.
class cMessageBox {
public:
    cMessageBox& Ok(const wstring16& title, const wstring16& text);
    cMessageBox& OkWithHandler(const wstring16& title, const wstring16& text, const cDelegatePtr& onOk);
    cMessageBox& YesNo(const wstring16& title, const wstring16& text, const cDelegatePtr& onYes,
                       const cDelegatePtr& onNo);
    cMessageBox& EditBox(const wstring16& title, const wstring16& text, const std::string& fieldText,
                         const cDelegatePtr& onAccept, const cDelegatePtr& onCancel, const cDelegatePtr& onEdit);
    // Both texts looked up by key in the localised texts.
    cMessageBox& OkByTextIds(const std::string& titleKey, const std::string& textKey);
};
