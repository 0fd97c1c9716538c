#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/ResourceTexture.h"
#include "engine/resources/Resource.h"

#include "engine/application/WindowParams.h"

class cGameApplication;

// The game's identity towards the engine.
constexpr const char* kGameShortName = "Pellorin";
constexpr const char* kGameApplicationId = "plr";
constexpr const char* kStartCaption = "Loading...";

// The game folder's link opened at exit.
constexpr const char* kHomepageFile = "homepage.url";

// The game main: builds the services in their start-up order, runs the
// message loop and shuts down in order. Answers 0 after a normal end and
// when another copy already runs, and after "-pack" (packs written) or
// "-ttest" (every texture loaded and released); 1 when the window cannot
// be made (the settings are still saved), the game configuration is
// missing or a pack cannot be written, so a start that failed is not
// taken for one that ended as asked.
int GameMain(const cWindowParams& params);

// What runs in place of the message loop once the game has started (a
// benchmark drives the game's frames itself); none: the message loop.
using GameLoopRunner = void (*)(cGameApplication& game);
void SetGameLoopRunner(GameLoopRunner runner);

// The build's date and time, as the compiler gives them ("Dec 10 2012 14:14:38").
std::string GetBuildDateString();

// "-ttest" among the command line's arguments (a whole argument).
bool IsTextureTestCommand(const char* commandLine);

// The "-ttest" walk over the registered texture names (sorted), holding a
// handle of each loaded one until the walk is dropped.
struct cTextureWalk {
    std::vector<std::string> names;
    size_t next = 0;
    std::vector<cResourcePtr<cResourceTexture>> handles;
};
// Loads the next texture; false once every name was walked.
bool LoadNextTestResource(cTextureWalk& walk);

// The address of an internet-shortcut text: the first "URL=" line's rest,
// trailing blanks removed; "" without one.
std::string ReadShortcutUrl(const std::string& text);
