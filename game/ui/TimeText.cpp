#include "game/ui/TimeText.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/GameObject.h"
#include "game/ui/ShownText.h"

std::string FormatTimeText(float seconds) {
    if (std::isnan(seconds) || seconds >= 3600.0f)
        return {};
    // A clock read before the level started (or a restart's leftovers) is
    // not a countdown: it shows zero rather than "-1:-5".
    const int whole = seconds > 0.0f ? static_cast<int>(seconds) : 0;
    // Room for any int the compiler cannot rule out, though below an hour
    // the text is always five characters.
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

void SetTimeText(float seconds, cGameObject* object) {
    if (!object)
        return;
    const std::string text = FormatTimeText(seconds);
    object->SetVisible(!text.empty());
    if (!text.empty())
        object->Properties().SetByName("text", text);
}

void SetTimeText(float seconds, cShownText& text) {
    cGameObject* object = text.Get();
    if (!object)
        return;
    const std::string shown = FormatTimeText(seconds);
    object->SetVisible(!shown.empty());
    if (!shown.empty())
        text.Set(shown);
}
