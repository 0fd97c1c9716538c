#pragma once
#include <string>

class cProfile;

// The players' profiles of the game: the profile manager creates each one as
// a progress profile. Main thread only.

// The game data version and the second number of the profile files: a list
// written with another version is kept aside, not read.
constexpr unsigned kGameProfileVersion = 10;
constexpr unsigned kGameProfileSecondNumber = 0;

// New profiles start windowed (the profile's own window option is applied
// once the profile is active). Set before the graphics device is made.
void SetUpProfileDefaults();
// Initialises the profile manager with the progress-profile factory and
// activates the current player's profile. False when it was done before.
bool InitGameProfiles();

// Where the player is told that a save failed: the game's Ok box while the
// game runs, the system's message box once the game's screens are gone.
enum class eSaveNotice { kInGame, kSystemBox };
// Saves the current player's progress. A profile whose file did not read is
// not written (the damage is told instead; its file stays the player's).
// When the save fails, the player is told once in a run that the progress
// could not be saved and why; the old file stays whole. True when nothing
// failed (also without a current profile).
bool SaveCurrentProgress(eSaveNotice notice = eSaveNotice::kInGame);
// The same for the given player's profile (null: nothing to save).
bool SaveProgressOf(cProfile* profile, eSaveNotice notice = eSaveNotice::kInGame);
// Writes the profile list; a failure is told as above.
bool SaveProfileListOrTell(eSaveNotice notice);

// The per-user folder cannot take saves. Answers the plain words that say
// where and why nothing can be saved in this run; from now on failed saves
// are not told again.
std::string NothingCanBeSavedText(const std::string& folder, const std::string& why);
// Forgets that the player was told (for a new run in the same process).
void ResetSaveNotices();
