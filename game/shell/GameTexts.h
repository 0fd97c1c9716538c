#pragma once
#include <string>

// The localised texts and the fonts of the game's screens are named by the
// game configuration (data/game_config.xml): the "texts" XML resource
// (data/texts/texts.xml) and the fonts of data/fonts/fonts.resource, which
// the font baker makes (tools/fontbake/fonts.txt), under these ids.

// The font ids the screens' text objects use ("font_id").
enum eGameFont : int { kFontNormal = 0, kFontSmall = 1, kFontTitle = 2 };

// The text groups the game configuration loads: the platform's and the
// language's, after "common".
std::string GameTextGroups(const std::string& language);

// A language's own texts ship in its localisation pack as the XML resource
// "texts_<code>" (localization.de/texts_de.xml), so a language is added or
// changed without touching the shared texts. They load over the game
// configuration's; a pack without them leaves those as they are. False
// when the pack's file holds no texts.
bool LoadLanguageTexts(const std::string& language);

// Gives the text renderer the virtual screen as its box.
void SetTextBoxToScreen();
