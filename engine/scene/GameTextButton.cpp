/*
 * Shows a button's state by giving its text visual a font and its transform a colour. The
 * constructor binds the settings for each state to members, and UpdateView picks one pair from
 * them and applies it.
 */
#include "engine/scene/GameTextButton.h"

#include "engine/scene/GameText.h"

cGameTextButton::cGameTextButton(const std::string& name, cGameObject* parent) : cGameButtonBase(name, parent) {
    SetVisual(&m_textVisual);
    cPropertyStore& properties = Properties();
    properties.BindHexMember("color_s", &m_colourHover);
    properties.BindHexMember("color_n", &m_colourNormal);
    properties.BindHexMember("color_d", &m_colourDisabled);
    properties.BindIntMember("fontid_s", &m_fontHover);
    properties.BindIntMember("fontid_n", &m_fontNormal);
    properties.BindIntMember("fontid_d", &m_fontDisabled);
    BindTextVisualProperties(properties, m_textVisual, false);
}

cGameTextButton::~cGameTextButton() { SetVisual(nullptr); }

void cGameTextButton::UpdateView() {
    int font = m_fontNormal;
    uint32_t colour = m_colourNormal;
    // Disabled is tested before hover, so a disabled button under the pointer still looks
    // disabled.
    if (!IsEnabled()) {
        font = m_fontDisabled;
        colour = m_colourDisabled;
    } else if (IsHover()) {
        font = m_fontHover;
        colour = m_colourHover;
    }
    if (font != kKeepFont)
        m_textVisual.SetFontId(font);
    // A kept colour is whatever was applied last: with the default settings, a button disabled
    // while hovered stays in its hover colour.
    if (colour != kKeepColour) {
        // For 0x2000FF00 the channels come out as red 0, green 1, blue 0 and alpha 32/255, about
        // 0.125.
        auto channel = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; };
        GetTransform().SetColour(channel(16), channel(8), channel(0), channel(24));
    }
}

cGameObject* cGameTextButton::Create(const std::string& name, cGameObject* parent) {
    return new cGameTextButton(name, parent);
}
