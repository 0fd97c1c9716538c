#pragma once
#include <string>

#include "engine/application/WindowParams.h"

// The game's main function. The engine does not know the game: the
// executable registers it before it calls WinMain.
using GameMainFunction = int (*)(const cWindowParams& params);
void RegisterGameMain(GameMainFunction gameMain);

// Makes sure the current directory is the game folder: it stays when it
// holds something named like "*data*" or "resources.dat", else the
// executable's folder becomes the current directory.
void ChooseGameFolder();

// The language code after the first "-loc" (exact, case-sensitive), or ""
// when there is none or nothing follows it.
std::string FindLanguageSwitch(const char* commandLine);

// The program's outer frame: game folder, language switch, the game main,
// then "beta_url.txt" and the destruction of every singleton. Answers the
// game main's result.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
