#pragma once
#include <cstdint>

// What the quests say about the player's control of the level: whether a
// quest has taken the controls away, and the object a quest waits for the
// player to click (the level takes no input meanwhile). The answers join
// the quest manager's (when one runs) with holds set here directly.
//
// Threads: main thread only.
namespace questcontrol {

// True unless a quest has taken the controls from the player.
bool IsControlAllowed();
void SetControlAllowed(bool allowed);

// The script handle of the object a quest waits to be clicked; 0 for none.
int32_t GetClickTarget();
void SetClickTarget(int32_t handle);
// A live object is set as the click target.
bool IsWaitingForClick();

// Controls allowed, no click target.
void Reset();

} // namespace questcontrol
