/*
 * Turns keys and the events of the form's child objects into the dialog's three handlers. A
 * reported text change runs through OnFieldChanged, which recomputes m_hasText; Enter and the "ok"
 * button both follow that flag. The constructor leaves the handlers empty, so callers bind them
 * before showing the dialog.
 */
#include "framework/dialogs/EditBoxDialog.h"

#include "framework/dialogs/MessageBox.h"

cEditBoxDialog::cEditBoxDialog() : cDialogForm(kFormName, kScene) {
    BindEvent(kOnAccept, cDelegatePtr());
    BindEvent(kOnCancel, cDelegatePtr());
    BindEvent(kOnEdit, cDelegatePtr());
    BindAnswer(kOkPath, "on_click", &cEditBoxDialog::OnOkClicked);
    BindAnswer(kCancelPath, "on_click", &cEditBoxDialog::OnCancelClicked);
    BindAnswer(kFieldPath, "on_change", &cEditBoxDialog::OnFieldChanged);
}

cEditBoxDialog::~cEditBoxDialog() = default;

bool cEditBoxDialog::OnInput() {
    if (EnterPressed() && m_hasText)
        Answer(kOnAccept);
    else if (EscapeReleased())
        Answer(kOnCancel);
    return false;
}

void cEditBoxDialog::FillField(const std::string& utf8) {
    cGameObject* field = FindByPath(kFieldPath);
    if (!field)
        return;
    // The flag spans only the assignment, so a change event raised inside it still updates
    // m_hasText and "ok" but stops short of "on_edit".
    m_filling = true;
    field->Properties().SetByName("text", utf8);
    m_filling = false;
}

std::string cEditBoxDialog::GetFieldText() {
    cGameObject* field = FindByPath(kFieldPath);
    return field ? field->Properties().GetString("text") : std::string();
}

void cEditBoxDialog::OnOkClicked(cGameObject*) { Answer(kOnAccept); }
void cEditBoxDialog::OnCancelClicked(cGameObject*) { Answer(kOnCancel); }

void cEditBoxDialog::OnFieldChanged(cGameObject*) {
    // Trimming comes first, so "   " counts as empty while " a " counts as text.
    m_hasText = !TrimWhitespace(ToWide(GetFieldText())).empty();
    if (cGameObject* ok = FindByPath(kOkPath))
        ok->SetEnabled(m_hasText);
    if (m_filling)
        return;
    // Not an answer: the dialog stays open. Our own share, as for answers.
    const cDelegatePtr handler = GetEventHandler(kOnEdit);
    InvokeDelegate(handler, static_cast<cGameObject*>(nullptr));
}
