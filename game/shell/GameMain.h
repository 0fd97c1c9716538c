#pragma once
#include <string>

#include "WindowParams.h"

// The game's identity towards the engine.
constexpr const char* kGameShortName = "Pellorin";
constexpr const char* kGameApplicationId = "plr";
constexpr const char* kStartCaption = "Loading...";

// The game main: builds the services in their start-up order, runs the
// message loop and shuts down in order. Answers 0 on every path, also when
// another copy already runs or the window cannot be made.
int GameMain(const cWindowParams& params);

// The build's date and time, as the compiler gives them ("Dec 10 2012 14:14:38").
std::string GetBuildDateString();
