#pragma once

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
// Saves the current player's progress (the game does so at exit); true when
// there is no current profile.
bool SaveCurrentProgress();
