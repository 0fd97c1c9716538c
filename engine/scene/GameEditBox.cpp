#include "engine/scene/GameEditBox.h"

#include <algorithm>
#include <cmath>

#include "engine/application/Win32Application.h"
#include "engine/core/NameRegistry.h"
#include "engine/input/InputManager.h"
#include "engine/scene/PointerInput.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/text/RightToLeftText.h"

namespace {

// Control characters (C0, DEL, C1) never enter a text, typed or pasted.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }


} // namespace

cGameEditBox::cGameEditBox(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_onEnterId(cNameRegistry::Instance()->GetId(kOnEnter)),
      m_onChangeId(cNameRegistry::Instance()->GetId(kOnChange)) {
    SetVisual(&m_textVisual);
    cPropertyStore& properties = Properties();
    properties.BindIntMember("max_length", &m_maxLength);
    properties.BindFloatProperty("max_width", &m_maxWidth);
    properties.BindBool("allow_any_char", &m_allowAnyChar);
    properties.BindBool("allow_paste", &m_allowPaste);
    properties.BindFunctionProperty("sound", [this](const std::string& v) { SetSound(v); });
    properties.BindFunctionProperty("alignment", [this](const std::string& v) { m_textVisual.SetAlignment(v); });
    properties.BindFunctionProperty("text_id", [this](const std::string& v) { m_textVisual.SetTextKey(v); });
    properties.BindFunctionProperty("font_id", [this](const std::string& v) { m_textVisual.SetFontId(TextToInt(v)); });
    properties.BindWideTextCallbacks("text", this, &cGameEditBox::GetTextForProperty, &cGameEditBox::SetText);
}

cGameEditBox::~cGameEditBox() {
    cGameEditBox* self = this;
    s_focused.compare_exchange_strong(self, nullptr);
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameEditBox::Create(const std::string& name, cGameObject* parent) {
    return new cGameEditBox(name, parent);
}

cGameObject* cGameTextEdit::Create(const std::string& name, cGameObject* parent) {
    return new cGameTextEdit(name, parent);
}

void cGameEditBox::SetSound(const std::string& name) { m_sound.SetByName(name); }

void cGameEditBox::PlaySound() {
    // Silent boxes do not start the sound system.
    if (m_sound)
        cSoundPlayer::Instance()->PlayEffect(m_sound, false, 0.0f, 1.0f);
}

void cGameEditBox::SetText(const wstring16& text) {
    m_text = text;
    FireEventById(m_onChangeId);
    RefreshText();
}

void cGameEditBox::RefreshText() {
    // A box made by code rather than from a scene node stays where it was
    // first placed.
    if (!m_baseSet) {
        m_baseMatrix = GetTransform().GetLocalMatrix();
        m_baseSet = true;
    }
    cMatrix matrix = m_baseMatrix;
    wstring16 caret;
    if (m_caretShown) {
        caret.push_back(kCaret);
        const float xScale = std::sqrt(matrix.m11 * matrix.m11 + matrix.m12 * matrix.m12 + matrix.m13 * matrix.m13);
        matrix.m41 += std::max(m_caretWidth, 0.0f) * 0.5f * xScale;
    }
    GetTransform().SetLocalMatrix(matrix);
    m_textVisual.SetText(ReorderRightToLeftText(m_text) + caret);
}

void cGameEditBox::OnCreated() {
    m_baseMatrix = GetTransform().GetLocalMatrix();
    m_baseSet = true;
    m_caretWidth = 0.0f;
    const int horizontal = m_textVisual.GetAlignment() & cTextMesh::kHorizontalMask;
    if (m_textVisual.GetFontId() < 0 ||
        (horizontal != cTextMesh::kAlignRight && horizontal != cTextMesh::kAlignCentre))
        return;
    // The caret laid out alone in the visual's box gives its width.
    cGraphicsTextBase& renderer = cTextRenderer::Instance()->Text();
    cTextMesh caret;
    caret.SetFont(renderer.GetFont(m_textVisual.GetFontId()));
    const cVector3 size = m_textVisual.GetBoundingBox().Size();
    const cTextBox box{0, 0, static_cast<int32_t>(std::clamp(size.x, 0.0f, 1.0e9f)),
                       static_cast<int32_t>(std::clamp(size.y, 0.0f, 1.0e9f))};
    const char16_t caretText[] = {kCaret, 0};
    renderer.BuildText(caret, box, caretText, 0);
    const cBoundBox& bounds = caret.GetBounds();
    if (!bounds.IsEmpty())
        m_caretWidth = bounds.max.x - bounds.min.x;
}

void cGameEditBox::Update(float dt) {
    cGameObject::Update(dt);
    m_blinkTimer -= dt;
    m_repeatTimer -= dt;
    if (m_blinkTimer < 0.0f) {
        m_blinkTimer = kBlinkSeconds;
        m_caretShown = !m_caretShown;
        RefreshText();
    }
}

bool cGameEditBox::Render() {
    if (m_caretShown || m_caretWidth <= 0.0f)
        return cGameObject::Render();
    // Without the caret the block is aligned as if it were still there, so
    // right- and centre-aligned text does not jump while it blinks.
    m_textVisual.Prepare();
    cTextMesh& mesh = *m_textVisual.GetTextBlock();
    const cBoundBox saved = mesh.GetBounds();
    cBoundBox widened = saved;
    widened.max.x += m_caretWidth;
    mesh.SetBounds(widened);
    const bool result = cGameObject::Render();
    mesh.SetBounds(saved);
    return result;
}

// Keyboard focus.

void cGameEditBox::TakeFocus() { s_focused.store(this); }

bool cGameEditBox::CanUseFocus() const {
    if (!IsEffectivelyVisible() || !IsEffectivelyEnabled())
        return false;
    const cSceneManager* manager = cSceneManager::Existing();
    const cGameObject* modal = manager ? manager->GetModalTop() : nullptr;
    return !modal || modal->IsInSubtree(this);
}

bool cGameEditBox::ClaimFocus() {
    cGameEditBox* holder = s_focused.load();
    if (holder != this && (!holder || !holder->CanUseFocus()))
        s_focused.store(this);
    return HasFocus();
}

bool cGameEditBox::IsClicked() {
    return pointer::LeftPressed() && pointer::HitsLocalBox(*this);
}

// Input.

bool cGameEditBox::OnInput() {
    const cInputManager* input = cInputManager::InstanceIfCreated();
    if (!input)
        return false;
    if (IsClicked())
        TakeFocus();
    if (!ClaimFocus())
        return false;
    const cKeyStateBuffer& keys = input->Keyboard();
    const cKeyStateBuffer& groups = input->KeyGroups();
    // Every piece of typed text reaches the box once and in order: at a
    // normal pace the next key goes down before the last one is up, and a
    // held key types again through the system's own repeat. Each Backspace
    // press comes in it too, so quick presses in one frame all count.
    wstring16 typed;
    const bool pasting = m_allowPaste && groups.IsDown(cInputManager::kGroupCtrl) && keys.IsPressed(kKeyV);
    input->GetTypedText(typed);
    const bool pressesInText = typed.find(kBackspaceInText) != wstring16::npos;
    if (pasting) {
        typed.clear();
        if (cWin32Application* app = cWin32Application::InstanceIfCreated())
            app->GetClipboardText(typed);
        // Pasted text deletes nothing.
        std::erase(typed, kBackspaceInText);
    }
    if (pressesInText) {
        // Counted in the text below, in order with the letters.
    } else if (keys.IsPressed(kKeyBackspace) || (m_repeatTimer < 0.0f && keys.IsDown(kKeyBackspace))) {
        DeleteLast();
    } else if (keys.IsReleased(kKeyBackspace)) {
        m_repeatTimer = 0.0f;
    }
    if (!typed.empty())
        Append(typed);
    // Last: its handler may close the box's window.
    if (groups.IsPressed(cInputManager::kGroupEnter))
        FireEventById(m_onEnterId);
    return false;
}

void cGameEditBox::DeleteLast() {
    if (m_text.empty())
        return;
    PlaySound();
    m_text.pop_back();
    RefreshText();
    m_repeatTimer = kRepeatSeconds;
    FireEventById(m_onChangeId);
}

float cGameEditBox::TextWidth(const wstring16& text) const {
    const cResourceFont* font = cTextRenderer::Instance()->Text().GetFont(m_textVisual.GetFontId());
    float width = 0.0f;
    if (font)
        for (char16_t c : text)
            if (const cGlyphTable::Entry* glyph = font->FindEntry(c))
                width += glyph->advance;
    return width;
}

bool cGameEditBox::Accepts(char16_t c) const {
    if (IsControl(c) || (c == kCaret && !m_allowAnyChar))
        return false;
    const int fontId = m_textVisual.GetFontId();
    return fontId >= 0 && cTextRenderer::Instance()->Text().HasGlyph(fontId, c);
}

void cGameEditBox::Append(const wstring16& input) {
    // A limit of zero or less takes nothing.
    const size_t limit = static_cast<size_t>(std::max(m_maxLength, 0));
    bool accepted = false;
    bool onlyPresses = true;
    for (char16_t c : input) {
        if (c == kBackspaceInText) {
            accepted = accepted || !m_text.empty();
            if (!m_text.empty())
                m_text.pop_back();
            continue;
        }
        onlyPresses = false;
        if (!Accepts(c))
            continue;
        accepted = true;
        // What lies past the limits would be cut off again at once.
        if (m_text.size() < limit && (m_maxWidth <= 0.0f || TextWidth(m_text + c) <= m_maxWidth))
            m_text.push_back(c);
    }
    // Backspace on an empty text changes nothing and says nothing.
    if (onlyPresses && !accepted)
        return;
    if (m_text.size() > limit)
        m_text.resize(limit);
    if (accepted)
        PlaySound();
    RefreshText();
    m_repeatTimer = kRepeatSeconds;
    FireEventById(m_onChangeId);
}
