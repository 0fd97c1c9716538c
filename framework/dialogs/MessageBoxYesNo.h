#pragma once
#include "framework/dialogs/DialogForm.h"

// The Yes/No box (scene "mb_yn"): a title, a text and two buttons. "on_yes"
// comes from "yes" or Enter going down, "on_no" from "no" or Escape going
// up; either only while the box is appearing or working.
class cMessageBoxYesNo : public cDialogForm {
public:
    static constexpr const char* kFormName = "Message Box (Yes/No )";
    static constexpr const char* kScene = "mb_yn";
    static constexpr const char* kTitlePath = "window_profile_small/text_title";
    static constexpr const char* kTextPath = "window_profile_small/text_window";
    static constexpr const char* kYesPath = "window_profile_small/yes";
    static constexpr const char* kNoPath = "window_profile_small/no";
    static constexpr const char* kOnYes = "on_yes";
    static constexpr const char* kOnNo = "on_no";

    cMessageBoxYesNo();
    ~cMessageBoxYesNo() override;

    // The keys; a key that answers consumes the input.
    bool OnInput() override;

private:
    void OnYesClicked(cGameObject*);
    void OnNoClicked(cGameObject*);
    bool AnswerWhileOpen(const char* event);
};
