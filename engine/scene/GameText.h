#pragma once
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/TextVisual.h"

// Binds the write-only properties through which scene files and forms set
// an object's text visual: "alignment", "text_id" (a localised text key),
// "font_id" and "text" (UTF-8); with the switch, "replaceMissingCharacters"
// too. Every object type that shows text through a text visual uses them.
void BindTextVisualProperties(cPropertyStore& properties, cTextVisual& visual, bool replaceSwitch);

// The "text" object: a line or block of text drawn by its text visual, with
// the properties above.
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
