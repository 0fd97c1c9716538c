// pellorin_people_content FOLDER [DESCRIPTIONS]: writes the people of the
// sample levels and their effects below FOLDER (see PeopleContent.h).
#include <cstdio>
#include <string>

#include "tools/meshgen/PeopleContent.h"

#ifndef PELLORIN_PEOPLE_SOURCES
#define PELLORIN_PEOPLE_SOURCES "tools/meshgen/people"
#endif

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [DESCRIPTIONS]\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!peoplegen::WritePeopleContent(argc == 3 ? argv[2] : PELLORIN_PEOPLE_SOURCES, argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
