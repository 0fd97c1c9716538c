/*
 * Turns a folder of text descriptions into the model, texture and effect files for the people.
 * WritePeopleContent makes the output folders, then runs WritePeople and, if that succeeds,
 * WriteEffects. Both read text, convert it in memory and write the result, stopping at the first
 * failure with the reason passed up through Fail. Files written before a failure stay in place.
 */
#include "tools/meshgen/PeopleContent.h"

#include <filesystem>

#include "tools/common/ToolFiles.h"
#include "tools/meshgen/PeopleMeshes.h"
#include "tools/meshgen/SoftDot.h"
#include "tools/psys/PsysText.h"
#include "tools/texfix/TextureFixtures.h"

namespace peoplegen {

namespace {

// Returns false in every case, so a caller can report and leave in one statement; a null error
// just drops the reason.
bool Fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

bool WritePeople(const std::string& sources, const std::string& folder, std::string* error) {
    std::string people, motions, reason;
    if (!toolfiles::ReadWholeFile(sources + "/people.txt", people) ||
        !toolfiles::ReadWholeFile(sources + "/people_motions.txt", motions))
        return Fail(error, "cannot read the people's descriptions in " + sources);
    // The motions go into the builder before BuildPeople gets it, so the people are added to a
    // scene that already has them.
    gscenefix::cGSceneBuilder builder;
    if (!gscenefix::BuildFromText(motions, builder, &reason))
        return Fail(error, "people_motions.txt: " + reason);
    cPalette palette;
    if (!BuildPeople(people, builder, palette, "people_palette", &reason))
        return Fail(error, "people.txt: " + reason);
    if (!builder.WriteFile(folder + "/models/people.gscene", &reason))
        return Fail(error, "models/people.gscene: " + reason);
    // The image is made after BuildPeople because placing colours is what fills the palette; made
    // earlier it would lack them.
    if (!toolfiles::WriteFileReplacing(folder + "/textures/people_palette.png",
                                       texfix::WriteContentPng(palette.MakeImage())))
        return Fail(error, "cannot write textures/people_palette.png");
    return true;
}

bool WriteEffects(const std::string& sources, const std::string& folder, std::string* error) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sources + "/effects", ec)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::string text, bytes, reason;
        const std::string name = entry.path().stem().string();
        if (!toolfiles::ReadWholeFile(entry.path().string(), text))
            return Fail(error, "cannot read " + entry.path().string());
        if (!psysfix::WriteFromText(text, bytes, &reason))
            return Fail(error, "effects/" + name + ".txt: " + reason);
        if (!toolfiles::WriteFileReplacing(folder + "/effects/" + name + ".psys", bytes))
            return Fail(error, "cannot write effects/" + name + ".psys");
    }
    // A folder that cannot be opened sets ec and gives an end iterator, so the loop runs zero
    // times and this test tells that from an empty folder.
    if (ec)
        return Fail(error, "cannot list " + sources + "/effects");
    if (!toolfiles::WriteFileReplacing(folder + "/textures/soft_dot.png", texfix::WriteContentPng(SoftDot(32))))
        return Fail(error, "cannot write textures/soft_dot.png");
    return true;
}

} // namespace

bool WritePeopleContent(const std::string& sources, const std::string& folder, std::string* error) {
    std::error_code ec;
    for (const char* sub : {"/models", "/effects", "/textures"})
        std::filesystem::create_directories(folder + sub, ec);
    return WritePeople(sources, folder, error) && WriteEffects(sources, folder, error);
}

} // namespace peoplegen
