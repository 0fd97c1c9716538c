#pragma once
#include <string>

#include "engine/scene/GameObject.h"

// The texts the earning buildings write into the groups of the building page.

// Sets a property of parent's direct child; nothing when the child is missing.
inline void SetChildText(cGameObject* parent, const char* child, const char* property, const std::string& text) {
    if (cGameObject* object = parent->FindChild(child))
        object->Properties().SetByName(property, text);
}

// "a" when a equals b, else "a/b".
inline std::string PartOfWhole(int a, int b) {
    return a == b ? std::to_string(a) : std::to_string(a) + "/" + std::to_string(b);
}
