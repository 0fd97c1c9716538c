/*
 * Connects text properties to a text visual, through a binding function that other text-showing
 * objects share, and defines the plain text object built on it. A property write goes straight to
 * the visual and is not kept here.
 */
#include "engine/scene/GameText.h"

#include "engine/core/PropertyValue.h"

void BindTextVisualProperties(cPropertyStore& properties, cTextVisual& visual, bool replaceSwitch) {
    // The bound functions hold this bare pointer, so the visual must live as long as the
    // properties can be written.
    cTextVisual* v = &visual;
    properties.BindFunctionProperty("alignment", [v](const std::string& text) { v->SetAlignment(text); });
    properties.BindFunctionProperty("text_id", [v](const std::string& text) { v->SetTextKey(text); });
    properties.BindFunctionProperty("font_id", [v](const std::string& text) { v->SetFontId(TextToInt(text)); });
    properties.BindFunctionProperty("text", [v](const std::string& text) { v->SetText(ToWide(text)); });
    if (replaceSwitch) {
        properties.BindFunctionProperty("replaceMissingCharacters", [v](const std::string& text) {
            // Just "1" and "true" switch it on; other text, such as "True", switches it off.
            v->SetReplaceMissingCharacters(text == "1" || text == "true");
        });
    }
}

cGameText::cGameText(const std::string& name, cGameObject* parent) : cGameObject(name, parent) {
    InheritsInputHooks<cGameText>();
    SetVisual(&m_textVisual);
    BindTextVisualProperties(Properties(), m_textVisual, true);
}

cGameText::~cGameText() {
    // The visual goes before the object: nothing may reach it from the
    // object's own destructor.
    SetVisual(nullptr);
}

cGameObject* cGameText::Create(const std::string& name, cGameObject* parent) { return new cGameText(name, parent); }
