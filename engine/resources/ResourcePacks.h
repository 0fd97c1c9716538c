#pragma once
#include <string>
#include <vector>

// The resource files a game opens at start-up, and the "-pack" maintenance
// mode that writes them out as packs.
//
// A pack of the resource file "name" is written as "name.pack" beside it:
// a file and a folder cannot share one name here, and the manager opens
// "name.pack" under "name" once no folder of that name is left. So after
// "-pack" the folders can be moved away and the game finds the same
// resources in the packs.

// Opens "data", the localisation folder and "splash", in that order (later
// ones win over earlier ones for equal names). Missing ones are skipped.
void OpenGameResourceFiles(const std::string& localisationFolder);

// True when "-pack" is one of the command line's arguments (a whole one:
// "-loc x-pack" is no pack command).
bool IsPackCommand(const char* commandLine);
// Stored packs, or compressed ones when "-compress" is also an argument.
int PackModeOf(const char* commandLine);
// The file a pack of the resource file opened under name is written to.
std::string PackFileNameFor(const std::string& name);

// Writes each named resource file that is open as its pack; names that were
// never opened are skipped with a log line (no empty pack is left behind).
// Temporary files a killed earlier run left for a pack are removed first
// (the caller holds the single-instance lock). False when a pack could not
// be written.
bool WriteResourcePacks(const std::vector<std::string>& names, int mode);
