#include "game/ui/TimeText.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "game/ui/ShownText.h"

std::string FormatTimeText(float seconds) {
    if (std::isnan(seconds) || seconds >= 3600.0f)
        return {};
    // A clock read before the level started (or a restart's leftovers) is
    // not a countdown: it shows zero rather than "-1:-5".
    const int whole = seconds > 0.0f ? static_cast<int>(seconds) : 0;
    // Below an hour both fields have two digits; written by hand rather
    // than formatted, as the panel's clock is asked for every frame.
    const int minutes = whole / 60, rest = whole % 60;
    const char text[5] = {static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
                          static_cast<char>('0' + rest / 10), static_cast<char>('0' + rest % 10)};
    return std::string(text, sizeof text);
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
