// pellorin_people_content FOLDER [DESCRIPTIONS]: writes the people of the
// sample levels and their effects below FOLDER: models/people.gscene (the
// meshes of people.txt with the motions of people_motions.txt) and
// textures/people_palette.png (the colours its faces are drawn in),
// effects/NAME.psys for each effects/NAME.txt, and textures/soft_dot.png,
// the round soft particle the effects draw with.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/ToolFiles.h"
#include "tools/meshgen/PeopleMeshes.h"
#include "tools/meshgen/SoftDot.h"
#include "tools/psys/PsysText.h"
#include "tools/texfix/TextureFixtures.h"

#ifndef PELLORIN_PEOPLE_SOURCES
#define PELLORIN_PEOPLE_SOURCES "tools/meshgen/people"
#endif

namespace {

bool Fail(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return false;
}

bool WritePeople(const std::string& sources, const std::string& folder) {
    std::string people, motions, reason;
    if (!toolfiles::ReadWholeFile(sources + "/people.txt", people) ||
        !toolfiles::ReadWholeFile(sources + "/people_motions.txt", motions))
        return Fail("cannot read the people's descriptions in " + sources);
    gscenefix::cGSceneBuilder builder;
    if (!gscenefix::BuildFromText(motions, builder, &reason))
        return Fail("people_motions.txt: " + reason);
    peoplegen::cPalette palette;
    if (!peoplegen::BuildPeople(people, builder, palette, "people_palette", &reason))
        return Fail("people.txt: " + reason);
    if (!builder.WriteFile(folder + "/models/people.gscene", &reason))
        return Fail("models/people.gscene: " + reason);
    if (!toolfiles::WriteFileReplacing(folder + "/textures/people_palette.png", texfix::WritePng(palette.MakeImage(), 0)))
        return Fail("cannot write textures/people_palette.png");
    return true;
}

bool WriteEffects(const std::string& sources, const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sources + "/effects", ec)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::string text, bytes, reason;
        const std::string name = entry.path().stem().string();
        if (!toolfiles::ReadWholeFile(entry.path().string(), text))
            return Fail("cannot read " + entry.path().string());
        if (!psysfix::WriteFromText(text, bytes, &reason))
            return Fail("effects/" + name + ".txt: " + reason);
        if (!toolfiles::WriteFileReplacing(folder + "/effects/" + name + ".psys", bytes))
            return Fail("cannot write effects/" + name + ".psys");
    }
    if (ec)
        return Fail("cannot list " + sources + "/effects");
    if (!toolfiles::WriteFileReplacing(folder + "/textures/soft_dot.png", texfix::WritePng(peoplegen::SoftDot(32), 0)))
        return Fail("cannot write textures/soft_dot.png");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [DESCRIPTIONS]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string sources = argc == 3 ? argv[2] : PELLORIN_PEOPLE_SOURCES;
    std::error_code ec;
    for (const char* sub : {"/models", "/effects", "/textures"})
        std::filesystem::create_directories(folder + sub, ec);
    return WritePeople(sources, folder) && WriteEffects(sources, folder) ? 0 : 1;
}
