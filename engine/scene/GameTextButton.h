#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/GameButton.h"
#include "engine/scene/TextVisual.h"

// "button_text": a button that is a text. Its states show as a font and a
// colour each: hover ("fontid_s", "color_s"), normal ("fontid_n",
// "color_n") and disabled ("fontid_d", "color_d"); a pressed button looks
// as it does under the pointer. Font id -1 and colour 0 keep what the text
// has. Colours are 0xAARRGGBB words written as hexadecimal text; a colour
// becomes the object's own colour. The text itself is set as on "text"
// objects ("alignment", "text_id", "font_id", "text"). It plays no sound on
// entering.
class cGameTextButton : public cGameButtonBase {
public:
    static constexpr int kKeepFont = -1;
    static constexpr uint32_t kKeepColour = 0;

    cGameTextButton(const std::string& name, cGameObject* parent);
    ~cGameTextButton() override;

    const char* GetTypeName() const override { return "button_text"; }
    void UpdateView() override;
    cTextVisual& GetTextVisual() { return m_textVisual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cTextVisual m_textVisual;
    int m_fontHover = kKeepFont;
    int m_fontNormal = kKeepFont;
    int m_fontDisabled = kKeepFont;
    uint32_t m_colourHover = 0x2000FF00;
    uint32_t m_colourNormal = 0xFFFFFFFF;
    uint32_t m_colourDisabled = kKeepColour;
};
