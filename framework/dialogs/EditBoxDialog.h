#pragma once
#include <string>

#include "framework/dialogs/DialogForm.h"

// The edit-box dialog (scene "edit_box"): a title, a text, a one-line field
// and "ok" and "cancel". "on_accept" comes from "ok" or Enter going down
// while the field holds more than blanks, "on_cancel" from "cancel" or
// Escape going up; "on_edit" follows every change the player makes to the
// field. The "ok" button is enabled only while the field holds more than
// blanks.
class cEditBoxDialog : public cDialogForm {
public:
    static constexpr const char* kFormName = "Edit Box";
    static constexpr const char* kScene = "edit_box";
    static constexpr const char* kTitlePath = "window_profile_small_q/text_title";
    static constexpr const char* kTextPath = "window_profile_small_q/text_window";
    static constexpr const char* kOkPath = "window_profile_small_q/ok";
    static constexpr const char* kCancelPath = "window_profile_small_q/cancel";
    static constexpr const char* kFieldPath = "window_profile_small_q/edit_box";
    static constexpr const char* kOnAccept = "on_accept";
    static constexpr const char* kOnCancel = "on_cancel";
    static constexpr const char* kOnEdit = "on_edit";

    cEditBoxDialog();
    ~cEditBoxDialog() override;

    // The keys; never consumes the input.
    bool OnInput() override;

    // Puts the caller's text into the field without calling "on_edit" (the
    // handlers bound then may still be the previous caller's); the "ok"
    // button follows the new text.
    void FillField(const std::string& utf8);
    // The field's text as it is (UTF-8); empty without a field.
    std::string GetFieldText();
    bool HasText() const { return m_hasText; }

private:
    void OnOkClicked(cGameObject*);
    void OnCancelClicked(cGameObject*);
    void OnFieldChanged(cGameObject*);

    bool m_hasText = false;
    bool m_filling = false;
};
