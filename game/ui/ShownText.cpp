/*
 * Passes text on to its object only when it differs from the last text written or nothing counts
 * as written yet.
 */
#include "game/ui/ShownText.h"

#include "engine/scene/GameObject.h"

void cShownText::Attach(cGameObject* object) {
    m_object = object;
    m_written = false;
}

void cShownText::Set(const std::string& text) {
    if (!m_object || (m_written && text == m_shown))
        return;
    m_shown = text;
    m_written = true;
    m_object->Properties().SetByName("text", text);
}

void cShownText::SetInt(int value) {
    Set(std::to_string(value));
}
