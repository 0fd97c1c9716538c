/*
 * Checks which localization folder is picked for a language, by laying out folders and pack files
 * in a temporary directory and asking for the choice. Each row of one table sets the language
 * either as forced or as a command-line request, then compares the returned name. The language
 * settings outlive a row, so the command-line one is cleared at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Folders.h"
#include "framework/text/LocalizationFolder.h"
#include "tests/support/TestSupport.h"

namespace {

// How the language came to be: forced by the game configuration, or asked
// for on the command line (then it counts only when its files are there).
enum class eAsked { kForced, kCommandLine };

} // namespace

TEST(LocalizationFolder, TheLanguagesOwnThenEnglishThenThePlainName) {
    // The chosen name never carries ".pack", and the plain name comes back even when nothing
    // exists. With a base folder, entries outside it do not count. The rows with odd codes supply
    // entries that a careless lookup would hit: "game/localization.x/../../leak" would resolve to
    // the existing "leak", and "de.pack" would name an existing file. Both must end at English
    // instead, while the hyphen in "pt-BR" is accepted.
    const struct {
        const char* what;
        eAsked asked;
        const char* code;
        std::vector<std::string> entries; // a trailing "/" makes a folder
        const char* base;
        const char* chosen;
    } cases[] = {
        {"the language's folder", eAsked::kForced, "de", {"localization.de/", "localization.en/"}, "",
         "localization.de"},
        {"the language's pack file", eAsked::kForced, "de", {"localization.de"}, "", "localization.de"},
        {"the language's pack as written out", eAsked::kForced, "de", {"localization.de.pack"}, "",
         "localization.de"},
        {"only English there", eAsked::kForced, "de", {"localization.en/"}, "", "localization.en"},
        {"English only as a pack", eAsked::kForced, "de", {"localization.en.pack"}, "", "localization.en"},
        {"neither", eAsked::kForced, "de", {"localization.fr/", "localization/"}, "", "localization"},
        {"nothing at all", eAsked::kForced, "de", {}, "", "localization"},
        {"under a base folder", eAsked::kForced, "ru", {"game/localization.ru/", "localization.ru/"}, "game/",
         "game/localization.ru"},
        {"a base folder without it", eAsked::kForced, "ru", {"localization.ru/"}, "game/", "game/localization"},
        {"a wildcard code finds nothing", eAsked::kForced, "*", {"localization.de/"}, "", "localization"},
        // A code is a name, never a way out of the base folder.
        {"a code with slashes", eAsked::kForced, "x/../../leak", {"game/localization.x/", "leak/", "game/localization.en/"},
         "game/", "game/localization.en"},
        {"a code with backslashes", eAsked::kForced, "x\\..\\..\\leak",
         {"game/localization.x/", "leak/", "game/localization.en/"}, "game/", "game/localization.en"},
        {"a code with dots", eAsked::kForced, "de.pack", {"localization.de.pack", "localization.en/"}, "",
         "localization.en"},
        {"a regional code", eAsked::kForced, "pt-BR", {"localization.pt-BR/"}, "", "localization.pt-BR"},
        {"a command-line language that is there", eAsked::kCommandLine, "el", {"localization.el/"}, "",
         "localization.el"},
        // Without its files the command line's language falls back to English.
        {"a command-line language that is not", eAsked::kCommandLine, "el", {"localization.en/"}, "",
         "localization.en"},
        {"no language asked for", eAsked::kCommandLine, "", {"localization.en/"}, "", "localization.en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // Declared after the temporary folder and so destroyed before it: the old current
        // directory is back by the time the folder goes away.
        test::ScopedCurrentDir cd(dir.Path());
        for (const std::string& entry : c.entries) {
            // Looking at the last character requires that no entry is an empty string.
            if (entry.back() == '/') {
                test::MakeDirs(dir / entry);
            } else {
                test::WriteFile(dir / entry, "pack");
            }
        }
        if (c.asked == eAsked::kForced)
            SetLanguage(c.code);
        else
            SetCommandLineLanguage(c.code);
        EXPECT_EQ(ChooseLocalizationFolder(c.base), c.chosen);
    }
    // The setting is not tied to this test's objects, so it is reset here for tests that run later
    // in the same process.
    SetCommandLineLanguage("");
}
