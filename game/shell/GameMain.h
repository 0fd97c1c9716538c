#pragma once
#include <string>

#include "engine/application/WindowParams.h"

// The game's identity towards the engine.
constexpr const char* kGameShortName = "Pellorin";
constexpr const char* kGameApplicationId = "plr";
constexpr const char* kStartCaption = "Loading...";

// The game main: builds the services in their start-up order, runs the
// message loop and shuts down in order. Answers 0 after a normal end and
// when another copy already runs; 1 when the window cannot be made (the
// settings are still saved), so a start that failed is not taken for one
// that ended as asked.
int GameMain(const cWindowParams& params);

// The build's date and time, as the compiler gives them ("Dec 10 2012 14:14:38").
std::string GetBuildDateString();
