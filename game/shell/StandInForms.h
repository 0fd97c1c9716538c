#pragma once
#include <string>

#include "engine/scene/GameForm.h"
#include "game/level/QuestManager.h"

struct cLocationDesc;
class cSceneResource;

// The forms and services the game's screen flow reaches that are still to
// be built. Each is the real one's name and does only what the flow needs
// of it: a form built from the scene of its name (empty when the game has
// no such scene), which shows, closes and reports its state. Whoever
// builds the real one deletes its class here and includes the real header
// in GameLoader.cpp and GameApplication.cpp; every stand-in has an
// out-of-line destructor, so a forgotten one clashes with the real one at
// link time instead of passing silently.
//
// Threads: built on the loading thread outside the tree; used on the main thread.

// Builds the children of a form from the named scene's root; false (logged
// once) when the game has no such scene, which leaves the form empty.
bool BuildFormFromScene(cGameForm* form, const std::string& scene);

// The quests' part in the frame: the quest manager's update, reset and
// markers, and whether the player may click.
namespace quest_gate {
inline bool AllowsControl() { return cQuestManager::Instance()->IsControlAllowed(); }
inline void Update(float step) { cQuestManager::Instance()->Update(step); }
inline void Reset() { cQuestManager::Instance()->Reset(); }
inline void HideMarkers() { cQuestManager::Instance()->HideMarkers(); }
} // namespace quest_gate
