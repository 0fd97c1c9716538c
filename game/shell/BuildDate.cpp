// Kept apart so only this file is rebuilt for a new build date.
#include "GameMain.h"

std::string GetBuildDateString() { return std::string(__DATE__) + " " + __TIME__; }
