#pragma once
#include <string>

// The localised texts and the fonts of the game's screens. Until the game
// configuration names them, they are named here: the "texts" XML resource
// (data/texts/texts.xml) and the fonts of data/fonts/fonts.resource, which
// the font baker makes (tools/fontbake/fonts.txt).

constexpr const char* kTextsResource = "texts";

// The font ids the screens' text objects use ("font_id").
enum eGameFont : int { kFontNormal = 0, kFontSmall = 1, kFontTitle = 2 };

// Loads the "common" text set and the language's into the text manager;
// false (logged) when the texts resource is missing or has no top group.
bool LoadGameTexts(const std::string& language);

// Enters the game's fonts in the text renderer's table and gives the
// renderer the virtual screen as its box. A font that is not there is
// logged and left out.
void AddGameFonts();
