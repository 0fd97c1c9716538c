// pellorin_fontbake FOLDER [DESCRIPTION [FONT_FOLDER]]: bakes the game's
// bitmap fonts from the description (tools/fontbake/fonts.txt) with the
// scalable faces in FONT_FOLDER (the DejaVu fonts Debian installs) and
// writes FOLDER/fonts/fonts.resource and the glyph pages beside it.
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
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s FOLDER [DESCRIPTION [FONT_FOLDER]]\n", argv[0]);
        return 2;
    }
    const std::string description = argc >= 3 ? argv[2] : PELLORIN_FONT_DESCRIPTION;
    const std::string faces = argc >= 4 ? argv[3] : PELLORIN_FONT_FOLDER;
    std::string error;
    if (!fontbake::WriteFonts(description, faces, argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
