#pragma once
#include <string>

class cGameObject;
class cShownText;

// The level's clock as the panel, the goals window, the lab and the results
// window show it: "MM:SS" below an hour, hidden from an hour on.

// "MM:SS" for seconds below 3600 (truncated; a negative time reads 00:00);
// "" for 3600 or more and for a time that is not a number.
std::string FormatTimeText(float seconds);

// Writes FormatTimeText into the object's "text" and shows it, or hides the
// object when the text is empty. A null object does nothing.
void SetTimeText(float seconds, cGameObject* object);

// The same through a shown text, which writes the characters only when they
// change (the time line is written every frame).
void SetTimeText(float seconds, cShownText& text);
