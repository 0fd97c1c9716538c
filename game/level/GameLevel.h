#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "engine/resources/Resource.h"
#include "engine/scene/GameForm.h"
#include "engine/script/ScriptResource.h"
#include "engine/sound/SoundResource.h"

class cBuilding;
class cGameObject;

// The level form: the parent of a level's buildings, its script and its
// named sounds. This is the part the buildings need; the construction
// sequence, the settings file, the frame logic and the script functions
// build on it.
//
// Pointers to the level are never kept past it: the buildings hold it as
// their scene parent, and the busy list holds buildings by script handle.
//
// Threads: main thread only.
class cGameLevel : public cGameForm {
public:
    cGameLevel(const std::string& name, cGameObject* parent);
    ~cGameLevel() override;

    // Plays the level's sound of that key once; a key without a sound
    // plays nothing (and is remembered as one).
    void PlaySound(const std::string& key);
    void StopSound(const std::string& key);
    // Sets what a key plays (the sound resource's name).
    void SetSound(const std::string& key, const std::string& resource);
    // Calls the level script's global function with the object's script
    // handle; false without a script.
    bool CallScript(const std::string& function, cGameObject* object);

    // Buildings whose process waits for or uses workers, in order.
    void AddBusyBuilding(cBuilding* building);
    void RemoveBusyBuilding(cBuilding* building);
    // The live ones; buildings gone since are dropped.
    std::list<cBuilding*> GetBusyBuildings() const;
    // Takes the building off the busy list, deselects it and deletes it at
    // its parent's next update.
    void RemoveBuilding(cBuilding* building);
    // Once a frame: each busy building waits for its workers; those whose
    // bar started leave the list.
    void UpdateBusyBuildings();

    // Construction takes this share of a kind's building time (0.75 with
    // the construction research).
    float GetBuildTimeFactor() const { return m_buildTimeFactor; }
    void SetBuildTimeFactor(float factor) { m_buildTimeFactor = factor; }

    bool IsCompleted() const { return m_completed; }
    void SetCompleted(bool completed) { m_completed = completed; }
    int GetLevelNumber() const { return m_levelNumber; }
    float GetElapsed() const { return m_levelElapsed; }
    cScriptResource* GetScript() const { return m_script.Get(); }

private:
    cResourcePtr<cScriptResource> m_script;
    std::map<std::string, cSoundHandle> m_sounds;
    std::list<int32_t> m_busyBuildings;
    int m_levelNumber = 0;
    float m_levelElapsed = 0.0f;
    float m_buildTimeFactor = 1.0f;
    bool m_completed = false;
};
