#include "game/level/GameSide.h"

cGameSide& cGameSide::Get() {
    static cGameSide side;
    return side;
}
