#pragma once

// Lets the game panel and the in-game menu reach the quest manager (whether
// the player may act, the working arrows, the markers) through the
// interface's own port. Installed by the game main; once the quest manager
// is gone it answers as if there were no quests. Main thread only.
void InstallQuestLink();

// Answers the gate of the levels map, the global panel, the research lab
// and the technologies screen (cPlayerGate) from the quest manager and the
// dialog manager: whether the quests let the player act, whether a story
// screen is up, a quest's claim on a location, the markers and story
// screens to clear, and the clicks on the global panel's characters. Each
// answer asks the managers as they are when it is asked; a manager that is
// not there answers as if there were no quests or no screens.
// Main thread only.
void InstallPlayerGate();
void RemovePlayerGate();
