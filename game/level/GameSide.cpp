/*
 * Builds the shared holder on first use; without a panel, play is not held.
 */
#include "game/level/GameSide.h"

cGameSide& cGameSide::Get() {
    static cGameSide side;
    return side;
}

bool IsPlayHeld() {
    const cGameSide& side = cGameSide::Get();
    return side.panel && side.panel->IsBusy();
}
