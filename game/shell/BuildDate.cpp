// Kept apart so only this file is rebuilt for a new build date.
#include "game/shell/GameMain.h"

std::string GetBuildDateString() { return std::string(__DATE__) + " " + __TIME__; }
