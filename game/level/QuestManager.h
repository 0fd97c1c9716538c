#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/resources/Resource.h"
#include "engine/script/ScriptResource.h"

class cGameForm;
class cGameObject;
class cGameProfile;
class cScriptArgs;
class cScriptInterface;

// The quests: Lua scripts that run beside the game for as long as it runs
// and tell the story. The manager loads them (each in a state of its own,
// from the script resource named like the quest), sends them the game's
// events, and gives every script state nineteen functions to show the
// characters' bubbles, point at markers with arrows, wait for a click on a
// marker, hand out control and keep their progress in the player's profile
// (so a quest goes on where it stood when the game starts again).
//
// The click target and the forms the quests made are held by script
// handle, and the script that armed the click is asked for before it is
// called: a marker may go with its level, a form with its screen, a quest
// with quest_remove, and none of that leaves a dangling pointer here.
//
// Threads: main thread only (script calls and the scene run there).
class cQuestManager : public Singletone<cQuestManager> {
public:
    // Seconds between two "on_timer" calls.
    static constexpr float kTimerPeriod = 1.0f;
    // How many quest_check calls may run one inside another.
    static constexpr size_t kMaxCheckDepth = 8;
    // The motion the working arrows play while shown.
    static constexpr const char* kArrowMotion = "super_working";
    // Followed by the text key of a quest's bubble or note as it shows.
    static constexpr const char* kSaysLine = "Guide says: ";
    // Followed by the marker a quest's arrow is shown at.
    static constexpr const char* kPointsAtLine = "Guide points at: ";

    // Loading, unloading, the level-end event, the click check and the timer.
    void Update(float dt);
    // Asks every loaded quest, in load order, whether it takes the start of
    // the level; the first that answers true ends the asking.
    bool OnLevelStart(const std::string& level);
    // The quests listed for the character hear "on_character_click".
    void OnCharacterClick(const std::string& character);
    // Places the arrow scene at the object and plays its working motion; nothing
    // for a null object or an arrow the quests never made.
    void ShowWorkingArrow(const std::string& scene, cGameObject* object);
    void HideWorkingArrow(const std::string& scene);
    // Every quest form hidden at once (no closing animation), the click disarmed.
    void HideMarkers();
    // Every quest unloaded; the profile's active quests load at the next update.
    void Reset();

    // False while a quest has taken control away from the player.
    bool IsControlAllowed() const { return m_allowControl; }
    // True: a quest bubble stays open when answered, until the quest closes it.
    bool IsDialogManualStop() const { return m_dialogManualStop; }
    // The object armed by check_click while it lives, else null.
    cGameObject* GetClickTarget() const;
    bool IsWaitingForClick() const { return GetClickTarget() != nullptr; }

    // Depth first below from: the first object whose "marker" property is name.
    static cGameObject* FindMarker(cGameObject* from, const std::string& name);

    // What the quests hold, for the game's screens and the tests.
    bool IsLoaded(const std::string& quest) const;
    std::vector<std::string> GetLoadedQuests() const;
    const std::vector<std::string>& GetPending() const { return m_pending; }
    // The live form made by add_dialog_form or add_scene under that name.
    cGameForm* FindDialog(const std::string& name) const;
    cGameForm* FindScene(const std::string& name) const;
    float GetTimer() const { return m_timer; }

    using Handler = void (cQuestManager::*)(cScriptArgs*);
    // The quests' functions by name, in registration order.
    // A constant table, never destroyed (the destructor reads it at exit).
    static std::span<const std::pair<const char*, Handler>> Functions();

private:
    friend class Singletone<cQuestManager>;
    cQuestManager();
    ~cQuestManager() override;

    struct sQuest {
        std::string name;
        cResourcePtr<cScriptResource> script;
    };

    void LoadPending();
    void UnloadRemoved();
    void SendLevelEnd();
    void RunClickCheck();
    void CallEveryQuest(const std::string& function, const std::string* argument);
    cScriptInterface* FindQuestScript(const std::string& quest) const;
    static cGameProfile* Profile();
    static void HideCurrentHint();
    // Queues a new quest form under the camera, keeping it in the map by name.
    static void Attach(cGameForm* form, std::map<std::string, int32_t>& forms, const std::string& name);
    static cGameForm* FindForm(const std::map<std::string, int32_t>& forms, const std::string& name);

    // The script functions.
    void AddDialogForm(cScriptArgs* args);
    void AddScene(cScriptArgs* args);
    void QuestAdd(cScriptArgs* args);
    void QuestCheck(cScriptArgs* args);
    void QuestGetProgress(cScriptArgs* args);
    void QuestProgress(cScriptArgs* args);
    void QuestRemove(cScriptArgs* args);
    void QuestStartup(cScriptArgs* args);
    void QuestGetParam(cScriptArgs* args);
    void QuestDisplayDialog(cScriptArgs* args);
    void DialogManualStop(cScriptArgs* args);
    void DialogClose(cScriptArgs* args);
    void ShowForm(cScriptArgs* args);
    void HideForm(cScriptArgs* args);
    void CheckClick(cScriptArgs* args);
    void AllowControl(cScriptArgs* args);
    void CharEnable(cScriptArgs* args);
    void CharQuest(cScriptArgs* args);
    void ReleaseBuild(cScriptArgs* args);

    std::vector<sQuest> m_active; // in load order
    std::vector<std::string> m_pending;
    std::vector<std::string> m_removals;
    // The quests whose on_demand quest_check is running, outermost first.
    std::vector<std::string> m_checking;
    std::map<std::string, int32_t> m_dialogs; // script handles of the forms
    std::map<std::string, int32_t> m_scenes;
    int32_t m_clickTarget = 0;
    cScriptInterface* m_clickScript = nullptr;
    std::string m_clickFunction;
    float m_timer = kTimerPeriod;
    bool m_dialogManualStop = false;
    bool m_allowControl = true;
};
