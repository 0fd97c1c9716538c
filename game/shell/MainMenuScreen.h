#pragma once

class cGameMainMenu;

// The scene resource of the sample main menu (data/ui/mainmenu.rscene).
constexpr const char* kMainMenuScene = "mainmenu";
// The log line of the game's handler of the menu's "on_game" event when
// there is no levels map to go to.
constexpr const char* kGameStartLine = "The game starts from the main menu";
// Builds the main menu under the scene camera and shows it, with the
// game's handler on its "on_game" event (the levels map, built with it, when
// the game has one); null when there is no main-menu
// scene (the caller shows the first screen then).
cGameMainMenu* ShowMainMenu();
