#pragma once
#include <string>

#include "engine/scene/GameObject.h"

// Writing the texts of the popups' children; a missing child (null) takes nothing.
namespace popup_text {

// Font ids of a cost the player can pay and of one he cannot.
inline constexpr const char* kPayableFont = "29";
inline constexpr const char* kUnpayableFont = "31";

inline void Set(cGameObject* object, const std::string& text) {
    if (object)
        object->Properties().SetByName("text", text);
}
inline void SetInt(cGameObject* object, int value) { Set(object, std::to_string(value)); }
inline void SetId(cGameObject* object, const std::string& key) {
    if (object)
        object->Properties().SetByName("text_id", key);
}
// A cost in the font that says whether the player has enough.
inline void SetAffordFont(cGameObject* object, bool shortOf) {
    if (object)
        object->Properties().SetByName("font_id", shortOf ? kUnpayableFont : kPayableFont);
}
inline void Show(cGameObject* object, bool shown) {
    if (object)
        object->SetVisible(shown);
}

} // namespace popup_text
