#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/TextVisual.h"

// The "text" object: a line or block of text drawn by its text visual. Its
// write-only properties set the visual: "alignment", "text_id" (a localised
// text key), "font_id", "text" (UTF-8) and "replaceMissingCharacters".
class cGameText : public cGameObject {
public:
    cGameText(const std::string& name, cGameObject* parent);
    ~cGameText() override;

    const char* GetTypeName() const override { return "text"; }
    cTextVisual& GetTextVisual() { return m_textVisual; }

    static cGameObject* Create(const std::string& name, cGameObject* parent);

private:
    cTextVisual m_textVisual;
};
