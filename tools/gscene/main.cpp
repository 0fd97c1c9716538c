// The gscene command:
//   pellorin_gscene build DESCRIPTION.txt OUT.gscene   builds a file from a text description
//   pellorin_gscene dump FILE.gscene                   reads a file and lists what it holds
//   pellorin_gscene sample OUT.gscene                  writes a scene with one of everything
#include <cstdio>
#include <string>

#include "tools/common/ToolFiles.h"
#include "tools/gscene/GSceneBuilder.h"
#include "tools/gscene/GSceneSamples.h"

// Exits with 0 on success, 1 when reading, building or writing fails, and 2 with the usage text
// when the mode is unknown or its argument count is not exact.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "build" && argc == 4) {
        std::string text, error;
        if (!toolfiles::ReadWholeFile(argv[2], text)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        gscenefix::cGSceneBuilder builder;
        // The output is written only if the whole description was accepted, because the second
        // call is skipped when the first fails. Both report through the same error string.
        if (!gscenefix::BuildFromText(text, builder, &error) || !builder.WriteFile(argv[3], &error)) {
            std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "dump" && argc == 3) {
        std::string bytes, error;
        if (!toolfiles::ReadWholeFile(argv[2], bytes)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        cGSceneFile file;
        // The reader takes a 32-bit size, so the length is checked before the cast; otherwise a
        // file of 4 GiB plus 1 byte would be passed on as 1 byte.
        if (bytes.size() > 0xFFFFFFFFu ||
            !file.Read(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &error)) {
            std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 1;
        }
        // The listing goes to stdout and messages go to stderr, so a redirected dump holds only
        // the listing.
        std::fputs(gscenefix::Describe(file).c_str(), stdout);
        return 0;
    }
    if (mode == "sample" && argc == 3) {
        std::string error;
        if (!gscenefix::FullSample().WriteFile(argv[2], &error)) {
            std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr,
                 "usage: %s build DESCRIPTION.txt OUT.gscene\n       %s dump FILE.gscene\n       %s sample OUT.gscene\n",
                 argv[0], argv[0], argv[0]);
    return 2;
}
