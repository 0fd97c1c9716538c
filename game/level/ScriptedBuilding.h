#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/level/Building.h"

class cHintWindow;
class cScriptArgs;

// A building whose behaviour the level script writes: placed by
// build_custom, driven by custom_command. The script gives it jobs (buttons
// on the building page, each with a function for its click, a function
// whose answer enables it and a hint window), starts timed processes with
// workers and a bar, and names the function called when one ends.
//
// Live scripted buildings are listed process-wide in construction order;
// lookups take the owner level, so two levels alive during a change of
// level never see each other's. Hint windows live under the game panel's
// hint layer and are held by script handle.
//
// Threads: main thread only.
class cCustomBuilding : public cBuilding {
public:
    // While selected, the page is refreshed this often (seconds).
    static constexpr float kRefreshPeriod = 2.0f;
    // Where a job's hint window sits, relative to its parent.
    static constexpr float kHintDepth = -1500.0f;
    // The hint windows' placement kind.
    static constexpr int kHintPlacement = 2;

    struct CustomJob {
        std::string name;
        std::string clickFunction;
        std::string stateFunction;
        std::string hintScene;
    };

    // Under the level, built from the model the catalogue holds for the
    // name (add_building); without one it stands without geometry, its
    // footprint the kind's, else one cell.
    cCustomBuilding(cGameLevel* level, const std::string& name);
    ~cCustomBuilding() override;

    // The level's live scripted building with that script handle, or null.
    static cCustomBuilding* Find(int32_t handle, const cGameLevel* level);
    static std::vector<cCustomBuilding*> GetLive(const cGameLevel* level);

    // Runs the method of that name with the script call's arguments
    // (argument 3 is the method's first); false for a name it lacks.
    bool RunCommand(const std::string& method, cScriptArgs* args);

    void Update(float dt) override;
    void OnProcessComplete() override;
    void BindPanelActions() override;
    void RefreshPanel() override;
    bool CanOfferForSale() const override { return false; }

    // The handler of every job button: the job named like the button.
    void OnJobClick(cGameObject* button);

    const std::vector<CustomJob>& GetJobs() const { return m_jobs; }
    // The live hint window made for that scene, or null.
    cHintWindow* GetHintWindow(const std::string& scene) const;
    const std::string& GetCompletionFunction() const { return m_completionFunction; }

private:
    using Method = void (cCustomBuilding::*)(cScriptArgs*);

    void AddButton(cScriptArgs* args);
    void RunJob(cScriptArgs* args);
    void RemoveButton(cScriptArgs* args);
    void HintIcon(cScriptArgs* args);
    void HintUpdate(cScriptArgs* args);

    const CustomJob* FindJob(const std::string& name) const;
    cHintWindow* JobWindow(const std::string& job) const;
    void MakeHintWindow(const std::string& scene);
    // The level script's boolean answer for the building; false without one.
    bool AskScript(const std::string& function);
    void FillSpecialGroup(cGameObject* group);

    std::map<std::string, Method> m_methods;
    std::vector<CustomJob> m_jobs;
    std::map<std::string, int32_t> m_hintWindows; // script handles
    float m_refreshTimer = 0.0f;
    cDelegatePtr m_onClick;
    std::string m_completionFunction;
};
