#pragma once
// A game folder holding the sample content as the program reads it: the
// scenes of data/ui, the texts and dialogs and the game configuration from the sources, the mesh scenes,
// pictures and sounds made by the sample-content code, the people and the
// level effects made by the people generator, the fonts made by the font baker.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/GameApplication.h"
#include "tests/support/TestSupport.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/meshgen/PeopleContent.h"
#include "tools/scenec/SampleContent.h"

namespace test {

// A run's input script is written for one game: unless the run names its
// own, every run starts from the same random sequence (PELLORIN_TEST_SEED
// in the test's own environment picks another, to try a script on others).
inline void AddFixedSeed(std::vector<std::string>& env) {
    const std::string entry = std::string(cGameApplication::kSeedVariable) + "=";
    if (std::any_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(entry, 0) == 0; }))
        return;
    const char* seed = std::getenv(cGameApplication::kSeedVariable);
    env.push_back(entry + (seed && *seed ? seed : "1"));
}

inline std::string SampleDescriptions() { return SourceDir() + "/tools/scenec/sample"; }
inline std::string PeopleDescriptions() { return SourceDir() + "/tools/meshgen/people"; }

// The sample content and the people content below folder. The app tests'
// build makes both once with the same code (pellorin_sample_content, then
// pellorin_people_content; PELLORIN_SAMPLE_CONTENT names their output) and
// each folder copies them: made for every folder, they took about twenty
// seconds a process and three a case under the sanitizers.
inline bool WriteMadeContent(const std::string& folder, std::string* error) {
#ifdef PELLORIN_SAMPLE_CONTENT
    std::error_code ec;
    std::filesystem::copy(PELLORIN_SAMPLE_CONTENT, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    if (ec && error)
        *error = "cannot copy the sample content from " PELLORIN_SAMPLE_CONTENT ": " + ec.message();
    return !ec;
#else
    return samplecontent::WriteSampleContent(SampleDescriptions(), folder, error) &&
           peoplegen::WritePeopleContent(PeopleDescriptions(), folder, error);
#endif
}

// Without the main menu's scene the program starts in the first screen.
inline bool MakeSampleGameFolder(const std::string& game, bool withMainMenu, std::string* error) {
    MakeDirs(game + "/data/ui");
    MakeDirs(game + "/data/texts");
    for (const auto& scene : std::filesystem::directory_iterator(SourceDir() + "/data/ui"))
        if (withMainMenu || scene.path().filename() != "mainmenu.rscene")
            std::filesystem::copy_file(scene.path(), std::filesystem::path(game + "/data/ui") / scene.path().filename());
    for (const char* texts : {"texts.xml", "strings.xml"})
        std::filesystem::copy_file(SourceDir() + "/data/texts/" + texts, game + "/data/texts/" + texts);
    std::filesystem::copy_file(SourceDir() + "/data/game_config.xml", game + "/data/game_config.xml");
    // The analytics tables the menus and screens report through.
    MakeDirs(game + "/data/config");
    for (const char* table : {"flurry_engine_events.xml", "flurry_game_events.xml"})
        std::filesystem::copy_file(SourceDir() + "/data/config/" + table, game + "/data/config/" + table);
    return WriteMadeContent(game + "/data", error) &&
           fontbake::WriteFonts(PELLORIN_FONT_DESCRIPTION, PELLORIN_FONT_FOLDER, game + "/data", error);
}

// The levels' data of the sample (locations, configuration, level scripts
// and scenes) copied into the game folder, for runs that enter a level.
inline void CopyLevelData(const std::string& game) {
    for (const char* folder : {"locations", "config", "level", "scripts"})
        std::filesystem::copy(SourceDir() + "/data/" + folder, std::filesystem::path(game) / "data" / folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
}

} // namespace test
