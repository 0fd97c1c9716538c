#pragma once
#include "framework/dialogs/DialogForm.h"

// The Ok box (scene "mb_ok"): a title, a text and one button. Its answer,
// "on_ok", comes from the button, Escape going up or Enter going down.
class cMessageBoxOk : public cDialogForm {
public:
    static constexpr const char* kFormName = "Message Box ( Ok )";
    static constexpr const char* kScene = "mb_ok";
    static constexpr const char* kTitlePath = "window_profile_small/text_title";
    static constexpr const char* kTextPath = "window_profile_small/text_window";
    static constexpr const char* kOkPath = "window_profile_small/ok";
    static constexpr const char* kOnOk = "on_ok";

    cMessageBoxOk();
    ~cMessageBoxOk() override;

    // The keys; never consumes the input.
    bool OnInput() override;

private:
    void OnOkClicked(cGameObject*);
};
