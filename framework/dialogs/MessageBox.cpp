#include "framework/dialogs/MessageBox.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/TextManager.h"
#include "framework/dialogs/EditBoxDialog.h"
#include "framework/dialogs/MessageBoxOk.h"
#include "framework/dialogs/MessageBoxYesNo.h"

namespace {

// One shared dialog: made (by the builder, on any thread) and arrived
// (published by the main thread once the re-parent queue moved it into
// the tree; only then may the show calls touch it). The dialog's own
// deletion clears both, so nothing points at a dialog that is gone.
template <class T>
struct sDialogSlot {
    std::atomic<T*> made{nullptr};
    std::atomic<T*> arrived{nullptr};
};

sDialogSlot<cMessageBoxOk> s_ok;
sDialogSlot<cMessageBoxYesNo> s_yesNo;
sDialogSlot<cEditBoxDialog> s_edit;

// Compares by address alone: the object may be under destruction, no
// longer a T.
template <class T>
void ForgetIfSame(std::atomic<T*>& pointer, const cGameObject* object) {
    T* current = pointer.load();
    if (current && static_cast<const cGameObject*>(current) == object)
        pointer.compare_exchange_strong(current, nullptr);
}

template <class T>
void ForgetDialog(sDialogSlot<T>& slot, const cGameObject* object) {
    ForgetIfSame(slot.made, object);
    ForgetIfSame(slot.arrived, object);
}

// "on_delete" of every dialog. The pointer is only compared: the object is
// being destroyed.
void OnDialogDeleted(cGameObject* object) {
    ForgetDialog(s_ok, object);
    ForgetDialog(s_yesNo, object);
    ForgetDialog(s_edit, object);
}

template <class T>
void PublishIfMade(sDialogSlot<T>& slot, cGameObject* object) {
    T* made = slot.made.load();
    if (made && made == object) {
        slot.arrived.store(made);
        made->OnArrived();
    }
}

// The re-parent queue's done handler, on the main thread.
void OnDialogArrived(cGameObject* object) {
    if (!object || object->GetParent() == nullptr)
        return;
    PublishIfMade(s_ok, object);
    PublishIfMade(s_yesNo, object);
    PublishIfMade(s_edit, object);
}

template <class T>
void BuildDialog(sDialogSlot<T>& slot, cSceneManager* scene) {
    if (slot.made.load())
        return;
    T* dialog = new T();
    dialog->BindEvent("on_delete", MakeFunctionDelegate(&OnDialogDeleted));
    slot.made.store(dialog);
    // Under the scene camera, where forms are placed: objects are drawn
    // through the camera above them.
    cGameObject* parent = scene->GetFormParent();
    scene->QueueReparent(dialog, parent, MakeFunctionDelegate(&OnDialogArrived));
}

// The dialog when it can take a show request: arrived, and neither
// appearing nor working.
template <class T>
T* ShowableDialog(sDialogSlot<T>& slot) {
    T* dialog = slot.arrived.load();
    return dialog && !dialog->IsOpen() ? dialog : nullptr;
}

void FillTexts(cDialogForm* dialog, const char* titlePath, const char* textPath, const wstring16& title,
               const wstring16& text) {
    dialog->SetChildText(titlePath, ToUtf8(title));
    dialog->SetChildText(textPath, ToUtf8(text));
}

void Present(cDialogForm* dialog) {
    dialog->MoveInParent(false);
    dialog->Show();
}

} // namespace

void CreateMessageBoxes() {
    // Not made here: only the main thread makes the scene manager.
    cSceneManager* scene = cSceneManager::Existing();
    if (!scene) {
        LOG_ERR("Message boxes need the scene manager\n");
        return;
    }
    BuildDialog(s_ok, scene);
    BuildDialog(s_yesNo, scene);
    BuildDialog(s_edit, scene);
}

bool AreMessageBoxesReady() { return s_ok.arrived.load() && s_yesNo.arrived.load() && s_edit.arrived.load(); }

bool ShowOkBox(const wstring16& title, const wstring16& text) {
    return ShowOkBoxWithHandler(title, text, cDelegatePtr());
}

bool ShowOkBoxWithHandler(const wstring16& title, const wstring16& text, const cDelegatePtr& onOk) {
    cMessageBoxOk* box = ShowableDialog(s_ok);
    if (!box)
        return false;
    FillTexts(box, cMessageBoxOk::kTitlePath, cMessageBoxOk::kTextPath, title, text);
    box->BindEvent(cMessageBoxOk::kOnOk, onOk);
    Present(box);
    return true;
}

bool ShowYesNoBox(const wstring16& title, const wstring16& text, const cDelegatePtr& onYes,
                  const cDelegatePtr& onNo) {
    cMessageBoxYesNo* box = ShowableDialog(s_yesNo);
    if (!box)
        return false;
    FillTexts(box, cMessageBoxYesNo::kTitlePath, cMessageBoxYesNo::kTextPath, title, text);
    box->BindEvent(cMessageBoxYesNo::kOnYes, onYes);
    box->BindEvent(cMessageBoxYesNo::kOnNo, onNo);
    Present(box);
    return true;
}

bool ShowEditBox(const wstring16& title, const wstring16& text, const std::string& fieldText,
                 const cDelegatePtr& onAccept, const cDelegatePtr& onCancel, const cDelegatePtr& onEdit) {
    cEditBoxDialog* box = ShowableDialog(s_edit);
    if (!box)
        return false;
    FillTexts(box, cEditBoxDialog::kTitlePath, cEditBoxDialog::kTextPath, title, text);
    box->FillField(fieldText);
    box->BindEvent(cEditBoxDialog::kOnAccept, onAccept);
    box->BindEvent(cEditBoxDialog::kOnCancel, onCancel);
    box->BindEvent(cEditBoxDialog::kOnEdit, onEdit);
    Present(box);
    return true;
}

void CloseMessageBoxes() {
    cDialogForm* dialogs[] = {s_ok.arrived.load(), s_yesNo.arrived.load(), s_edit.arrived.load()};
    for (cDialogForm* dialog : dialogs)
        if (dialog && dialog->IsVisible())
            dialog->Close();
}

bool IsAnyMessageBoxVisible() {
    const cDialogForm* dialogs[] = {s_ok.arrived.load(), s_yesNo.arrived.load(), s_edit.arrived.load()};
    for (const cDialogForm* dialog : dialogs)
        if (dialog && dialog->IsVisible())
            return true;
    return false;
}

std::string GetEditBoxText() {
    cEditBoxDialog* box = s_edit.arrived.load();
    return box ? ToUtf8(TrimWhitespace(ToWide(box->GetFieldText()))) : std::string();
}

wstring16 TrimWhitespace(const wstring16& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= 32)
        ++first;
    while (last > first && text[last - 1] <= 32)
        --last;
    return text.substr(first, last - first);
}

cMessageBox& cMessageBox::Ok(const wstring16& title, const wstring16& text) {
    ShowOkBox(title, text);
    return *this;
}

cMessageBox& cMessageBox::OkWithHandler(const wstring16& title, const wstring16& text, const cDelegatePtr& onOk) {
    ShowOkBoxWithHandler(title, text, onOk);
    return *this;
}

cMessageBox& cMessageBox::YesNo(const wstring16& title, const wstring16& text, const cDelegatePtr& onYes,
                                const cDelegatePtr& onNo) {
    ShowYesNoBox(title, text, onYes, onNo);
    return *this;
}

cMessageBox& cMessageBox::EditBox(const wstring16& title, const wstring16& text, const std::string& fieldText,
                                  const cDelegatePtr& onAccept, const cDelegatePtr& onCancel,
                                  const cDelegatePtr& onEdit) {
    ShowEditBox(title, text, fieldText, onAccept, onCancel, onEdit);
    return *this;
}

cMessageBox& cMessageBox::OkByTextIds(const std::string& titleKey, const std::string& textKey) {
    const TextManager* texts = TextManager::Instance();
    ShowOkBox(texts->GetText(titleKey), texts->GetText(textKey));
    return *this;
}
