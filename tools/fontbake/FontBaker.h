#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/image/Image.h"
#include "engine/render/FontData.h"

// Bakes bitmap fonts for the game from scalable font files with FreeType:
// glyph pages as DXT3 textures (DDS files) and the fonts' XML description in
// a resource list. Used by the build and by tests; the game itself only
// reads what it writes.
namespace fontbake {

struct cFontRequest {
    std::string name; // the font resource; its pages are name_0, name_1, ...
    std::string face; // font file, relative to the font folder
    int pixelSize = 0;
};

struct cBakeDescription {
    std::vector<cFontRequest> fonts;
    std::vector<uint32_t> characters; // ascending, no repeats
    uint32_t pageSize = 512;
};

// The description's text: one statement per line, "#" starts a comment.
//   font NAME PIXELS FACE_FILE
//   characters FIRST[-LAST] ...   code points, decimal or 0x hexadecimal
//   characters-from FILE          every character of a UTF-8 text file
//                                 (relative to baseFolder), controls left out
//   page SIZE                     glyph pages SIZE pixels wide, and as high as
//                                 the power of two their rows of glyphs reach
//                                 (SIZE at most)
bool ParseDescription(const std::string& text, const std::string& baseFolder, cBakeDescription& out,
                      std::string* error);

struct cBakedFont {
    cFontData data;
    std::vector<cImage> pages; // A8R8G8B8: white, coverage in alpha
};

// Every character the face has, at the pixel size. Each glyph's rectangle
// spans the full line (the tallest ascent and descent of the set), so all
// glyphs of a line share a baseline; the rectangle's bottom row is left
// empty, as drawing samples one row past it.
bool BakeFont(const std::string& facePath, int pixelSize, const std::vector<uint32_t>& characters,
              uint32_t pageSize, const std::string& name, cBakedFont& out, std::string* error);

// Reads the description file and bakes every font it names from faces in
// fontFolder, in the description's order; false, with the reason, at the
// first that cannot be read or baked.
bool BakeDescribedFonts(const std::string& descriptionPath, const std::string& fontFolder,
                        std::vector<std::pair<cFontRequest, cBakedFont>>& out, std::string* error);

// Bakes the fonts the description file names from faces in fontFolder and
// writes outputFolder/fonts/fonts.resource and the pages beside it; with
// binary, each font's pack form as outputFolder/fonts/NAME.font as well
// (the seeds of the font reader's fuzz target).
bool WriteFonts(const std::string& descriptionPath, const std::string& fontFolder, const std::string& outputFolder,
                std::string* error, bool binary = false);

} // namespace fontbake
