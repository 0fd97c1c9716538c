#pragma once

// Lets the game panel and the in-game menu reach the quest manager (whether
// the player may act, the working arrows, the markers) through the
// interface's own port. Installed by the game main; once the quest manager
// is gone it answers as if there were no quests. Main thread only.
void InstallQuestLink();
