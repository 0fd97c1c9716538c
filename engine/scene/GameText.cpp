#include "engine/scene/GameText.h"

#include "engine/core/PropertyValue.h"

cGameText::cGameText(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    SetVisual(&m_textVisual);
    cPropertyStore& properties = Properties();
    properties.BindFunctionProperty("alignment", [this](const std::string& v) { m_textVisual.SetAlignment(v); });
    properties.BindFunctionProperty("text_id", [this](const std::string& v) { m_textVisual.SetTextKey(v); });
    properties.BindFunctionProperty("font_id", [this](const std::string& v) { m_textVisual.SetFontId(TextToInt(v)); });
    properties.BindFunctionProperty("text", [this](const std::string& v) { m_textVisual.SetText(ToWide(v)); });
    properties.BindFunctionProperty("replaceMissingCharacters", [this](const std::string& v) {
        m_textVisual.SetReplaceMissingCharacters(v == "1" || v == "true");
    });
}

cGameText::~cGameText() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameText::Create(const std::string& name, cGameObject* parent) { return new cGameText(name, parent); }
