// pellorin_sample_content FOLDER [DESCRIPTIONS [LISTING]]: writes the sample
// content made from the descriptions in tools/scenec/sample (the mesh scenes
// and pictures of the first screen and the cursor) below FOLDER, usually the
// game's data folder; with LISTING, also the listing of what it made, which
// the tests read instead of making the content again.
#include <cstdio>
#include <string>

#include "tools/scenec/SampleContent.h"

#ifndef PELLORIN_SAMPLE_SOURCES
#define PELLORIN_SAMPLE_SOURCES "tools/scenec/sample"
#endif

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s FOLDER [DESCRIPTIONS [LISTING]]\n", argv[0]);
        return 2;
    }
    const std::string sources = argc >= 3 ? argv[2] : PELLORIN_SAMPLE_SOURCES;
    std::string error;
    if (!samplecontent::WriteSampleContent(sources, argv[1], &error) ||
        (argc == 4 && !samplecontent::WriteSampleContentListing(sources, argv[1], argv[3], &error))) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
