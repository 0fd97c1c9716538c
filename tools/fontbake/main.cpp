// pellorin_fontbake [--binary] FOLDER [DESCRIPTION [FONT_FOLDER]]: bakes the
// game's bitmap fonts from the description (tools/fontbake/fonts.txt) with
// the scalable faces in FONT_FOLDER (the DejaVu fonts Debian installs) and
// writes FOLDER/fonts/fonts.resource and the glyph pages beside it; with
// --binary also each font's pack form, FOLDER/fonts/NAME.font.
#include <cstdio>
#include <string>

#include "tools/fontbake/FontBaker.h"

#ifndef PELLORIN_FONT_DESCRIPTION
#define PELLORIN_FONT_DESCRIPTION "tools/fontbake/fonts.txt"
#endif
#ifndef PELLORIN_FONT_FOLDER
#define PELLORIN_FONT_FOLDER "/usr/share/fonts/truetype/dejavu"
#endif

int main(int argc, char** argv) {
    const bool binary = argc > 1 && std::string(argv[1]) == "--binary";
    const int first = binary ? 2 : 1;
    const int count = argc - first;
    if (count < 1 || count > 3) {
        std::fprintf(stderr, "usage: %s [--binary] FOLDER [DESCRIPTION [FONT_FOLDER]]\n", argv[0]);
        return 2;
    }
    const std::string description = count >= 2 ? argv[first + 1] : PELLORIN_FONT_DESCRIPTION;
    const std::string faces = count >= 3 ? argv[first + 2] : PELLORIN_FONT_FOLDER;
    std::string error;
    if (!fontbake::WriteFonts(description, faces, argv[first], &error, binary)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
