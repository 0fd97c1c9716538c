#pragma once
#include <string>

class cCardGame;
class cGameObject;
class cHiddenObjectGame;
class cMovieForm;
class cScriptInterface;

// Opening the scripted screens of this folder: each is built under the
// parent (the scene camera when null), shown at once, and calls the
// script's function back when it closes. The mini-games are reported to
// the screen tracker (ScriptedScreen.h) and kept in the dialog manager's
// open forms, which the way to the main menu and the levels map clear; the
// movie screen is neither: it ends by itself and deletes itself.
// The log line each opening writes, followed by the screen's name; the
// movie screen writes its own, as a story dialog may share a movie's name.
inline constexpr const char* kScriptedScreenShownLine = "Scripted screen shown: ";
inline constexpr const char* kMovieShownLine = "Movie shown: ";

cMovieForm* ShowVideo(const std::string& movie, cScriptInterface* script, const std::string& callback,
                      cGameObject* parent = nullptr);
cHiddenObjectGame* ShowHiddenObjectGame(const std::string& scene, cScriptInterface* script,
                                        const std::string& callback, cGameObject* parent = nullptr);
cCardGame* ShowCardGame(const std::string& scene, cScriptInterface* script, const std::string& callback,
                        cGameObject* parent = nullptr);

// Registers the script functions show_video, show_ispy and show_game
// (name, callback): the screen opens on the scene camera and calls the
// calling script back. Missing arguments read as "".
void RegisterScriptedScreenFunctions();
// Takes them away again (tests, shut-down).
void UnregisterScriptedScreenFunctions();
