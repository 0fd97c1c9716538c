#pragma once
#include <atomic>
#include <string>

#include "engine/core/StringUtils.h"
#include "engine/math/Matrix.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TextVisual.h"
#include "engine/sound/SoundResource.h"

// The "editbox" object: a one-line text field. Typed and pasted text is
// appended as it comes (the system's key repeat types a held key again),
// Backspace deletes (and repeats every quarter second while held), Enter fires
// "on_enter", every change fires "on_change". The text is drawn by the text
// visual followed by a caret "_" that blinks every half second.
//
// Of all edit boxes only the one with the keyboard focus takes keys: a
// click on a box gives it the focus, and while no box can use the focus
// (none has it, or its holder is hidden, disabled or outside the open modal
// window) the first box the input pass reaches takes it. Main thread only.
//
// Properties: "max_length" (int, 22), "max_width" (float, design points
// of the box's font; 0: any width): a character typed or pasted that would
// make the text wider is not taken, so that what is typed fits where it is
// shown later, "allow_any_char" (bool: the caret
// character may be typed), "allow_paste" (bool: Ctrl+V pastes), "sound"
// (played on every accepted key), "alignment", "text_id", "font_id" (the
// text visual, write only) and "text" (UTF-8, read and written).
class cGameEditBox : public cGameObject {
public:
    static constexpr int kDefaultMaxLength = 22;
    static constexpr float kBlinkSeconds = 0.5f;
    static constexpr float kRepeatSeconds = 0.25f;
    static constexpr char16_t kCaret = u'_';
    static constexpr const char* kOnEnter = "on_enter";
    static constexpr const char* kOnChange = "on_change";

    cGameEditBox(const std::string& name, cGameObject* parent);
    ~cGameEditBox() override;

    // Replaces the text (the maximum length is not applied) and fires on_change.
    void SetText(const wstring16& text);
    const wstring16& GetText() const { return m_text; }
    // Puts the text and, while it shows, the caret into the text visual, and
    // moves the object by half the caret width while the caret shows so that
    // centred and right-aligned text stays in place.
    void RefreshText();

    // The keyboard focus among all edit boxes.
    void TakeFocus();
    bool HasFocus() const { return s_focused.load() == this; }
    static cGameEditBox* GetFocused() { return s_focused.load(); }

    void OnCreated() override;
    // The keyboard; answers false, so the children still get input.
    bool OnInput() override;
    const char* GetTypeName() const override { return "editbox"; }
    bool Render() override;
    void Update(float dt) override;

    cTextVisual& GetTextVisual() { return m_textVisual; }
    bool IsCaretShown() const { return m_caretShown; }
    float GetCaretWidth() const { return m_caretWidth; }
    int GetMaxLength() const { return m_maxLength; }
    // The width of the text in the box's font (0 without the font).
    float TextWidth(const wstring16& text) const;

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    // Gives the focus to this box when the holder cannot use it; true when
    // this box has it.
    bool ClaimFocus();
    bool CanUseFocus() const;
    bool IsClicked();
    void DeleteLast();
    void Append(const wstring16& input);
    bool Accepts(char16_t c) const;
    void PlaySound();
    void SetSound(const std::string& name);
    void GetTextForProperty(wstring16& out) const { out = m_text; }

    cSoundHandle m_sound;
    int m_onEnterId;
    int m_onChangeId;
    float m_blinkTimer = 0.0f;
    float m_repeatTimer = 0.0f;
    int m_maxLength = kDefaultMaxLength;
    float m_maxWidth = 0.0f;
    bool m_allowAnyChar = false;
    bool m_allowPaste = false;
    cTextVisual m_textVisual;
    wstring16 m_text;
    bool m_caretShown = false;
    cMatrix m_baseMatrix;
    bool m_baseSet = false;
    float m_caretWidth = -1.0f;

    static inline std::atomic<cGameEditBox*> s_focused{nullptr};
};

// The "textedit" object: the edit box under its second type name.
class cGameTextEdit : public cGameEditBox {
public:
    using cGameEditBox::cGameEditBox;
    const char* GetTypeName() const override { return "textedit"; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);
};
