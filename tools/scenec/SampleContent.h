#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/image/Image.h"

// The sample game content that is not text itself, made from the text
// descriptions in tools/scenec/sample: the "start" mesh scene, the
// "start_tile" and "start_button" textures that data/ui/start.rscene draws
// with, the buttons' sounds, the "cursor" mesh scene with its
// "cursor_arrow" picture, and the "sparkle" particle system over the badge
// with its "sparkle_dot" picture; the "dialogs" mesh scene of the shared
// dialogs and the hint bubble with its "dialog_tile" and "dialog_button"
// textures; the quads and motions of the logos and the loading screen.
namespace samplecontent {

// A tile from its description: "size W H", "square N" (checker square
// size), "colour AARRGGBB", "other AARRGGBB" (the second checker colour),
// "rim N AARRGGBB" (a border N pixels wide), then, drawn over that in their
// order, "fill X0 Y0 X1 Y1 AARRGGBB" (a rectangle, right and bottom
// exclusive, rows counted from the top). "#" starts a comment. False with
// a reason for a bad line.
bool TileFromText(const std::string& text, cImage& out, std::string* error);

// A picture drawn in characters: "size W H", "colour C AARRGGBB" (the
// colour of the character C), then "row TEXT" for each row from the top,
// one character a pixel. Pixels that short or missing rows leave out are
// transparent (00000000). "#" starts a comment, so it names no colour.
// False with a reason for a bad line, an unknown character or a row too long.
bool PictureFromText(const std::string& text, cImage& out, std::string* error);

// Sounds from their description, one a line: "sound NAME SECONDS HERTZ
// VOLUME" (a sine at that pitch, volume 0..1, fading out over its length,
// 22050 Hz mono), or "tune NAME NOTE_SECONDS VOLUME HERTZ ..." (those
// notes one after the other, 0 a rest; a music loop of up to 60 s). Each
// becomes NAME and its WAVE file's bytes. False with a reason for a bad line.
bool SoundsFromText(const std::string& text, std::vector<std::pair<std::string, std::string>>& out,
                    std::string* error);

// Writes models/start.gscene, textures/start_tile.png,
// textures/start_button.png, textures/checkbox.png (the check boxes'
// eight looks), models/cursor.gscene,
// textures/cursor_arrow.png, effects/sparkle.psys, textures/sparkle_dot.png,
// models/dialogs.gscene, textures/dialog_tile.png, textures/dialog_button.png,
// models/logos.gscene and textures/plain.png (the logos and the loading
// screen), models/minigames.gscene (the scripted screens), models/panel.gscene (the game
// panel), models/research.gscene with the research pictures textures/upg_*.png (the research tree and lab), models/location1_models.gscene and the other levels' mesh scenes with models/grounds.gscene (the sample levels), the painted pictures (ground, water, road pieces, build mode's cells, the levels map, the menus' backdrop, the emblems and the loading screen's picture, see TexturePainter.h) and the sounds of sounds.txt into sounds/ below folder (made when missing) from the
// descriptions in sampleFolder.
// False with a reason.
bool WriteSampleContent(const std::string& sampleFolder, const std::string& folder, std::string* error);

// Names a listing WriteSampleContentListing wrote: while the descriptions
// are as the listing has them, WriteSampleContent reads the files it lists
// instead of making them (the test build sets it for the tests that make
// the sample content).
inline constexpr const char* kMadeContentVariable = "PELLORIN_MADE_SAMPLE_CONTENT";
// After WriteSampleContent made the content of sampleFolder into folder:
// writes to listing the state of the descriptions and the files made.
// False with a reason.
bool WriteSampleContentListing(const std::string& sampleFolder, const std::string& folder, const std::string& listing,
                               std::string* error);

} // namespace samplecontent
