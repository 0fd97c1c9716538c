#pragma once
#include "framework/mainmenu/GameMainMenu.h"

// The windows the game's main menu opens: the options window the menus
// share, the profile menu and the testers' save slots, each made once and
// kept (main thread).
cGameMainMenu::sHooks GameMenuHooks();
