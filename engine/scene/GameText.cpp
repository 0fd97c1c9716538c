#include "engine/scene/GameText.h"

#include "engine/core/PropertyValue.h"

void BindTextProperties(cPropertyStore& properties, cTextVisual& visual) {
    properties.BindFunctionProperty("alignment", [&visual](const std::string& v) { visual.SetAlignment(v); });
    properties.BindFunctionProperty("text_id", [&visual](const std::string& v) { visual.SetTextKey(v); });
    properties.BindFunctionProperty("font_id", [&visual](const std::string& v) { visual.SetFontId(TextToInt(v)); });
    properties.BindFunctionProperty("text", [&visual](const std::string& v) { visual.SetText(ToWide(v)); });
    properties.BindFunctionProperty("replaceMissingCharacters", [&visual](const std::string& v) {
        visual.SetReplaceMissingCharacters(v == "1" || v == "true");
    });
}

cGameText::cGameText(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_textVisual);
    BindTextProperties(Properties(), m_textVisual);
}

cGameText::~cGameText() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameText::Create(const std::string& name, cGameObject* parent) { return new cGameText(name, parent); }
