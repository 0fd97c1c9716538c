#pragma once
#include <map>
#include <span>
#include <string>
#include <utility>

#include "engine/core/Delegate.h"
#include "engine/core/Singleton.h"

class cGameLevel;
class cScriptArgs;

// The game's script functions: thirteen of its own (the level's money,
// stock and tourists by key, the goals window's tasks, texts, location
// results, the switch to another level, object properties by handle, the
// beta window, kind models and the cars' speed), and the routing of the
// level's functions to the newest level. A level registers each of its functions by name; every
// script state sees the name as a global whose call reaches the handler of
// the level that registered it last. With no current level (none built, or
// it is gone) a call does nothing.
//
// The current level is kept by script handle, so a destroyed level is never
// reached; its destructor also drops the handlers bound to it.
//
// Threads: main thread only (script calls run there).
class cGameScriptAPI : public Singletone<cGameScriptAPI> {
public:
    // handler is invoked with the call's cScriptArgs*.
    void RegisterLevelFunction(const std::string& name, const cDelegatePtr& handler);
    // Runs the handler registered under the called name for the current level.
    void DispatchLevelFunction(cScriptArgs* args);
    // Every handler bound to that level is dropped (the names stay, doing nothing).
    void ForgetLevel(const cGameLevel* level);

    void SetLevel(cGameLevel* level);
    // The current level while it lives, else null.
    cGameLevel* GetLevel() const;
    bool HasLevelFunction(const std::string& name) const { return m_levelFunctions.count(name) != 0; }

    using Handler = void (cGameScriptAPI::*)(cScriptArgs*);
    // The game's own functions by name, in registration order. A constant
    // table, never destroyed: the destructor reads it even when the process
    // leaves through std::exit, after the function-local statics are gone.
    static std::span<const std::pair<const char*, Handler>> Functions();

private:
    friend class Singletone<cGameScriptAPI>;
    cGameScriptAPI();
    ~cGameScriptAPI() override;

    // The thirteen functions (GameScriptFunctions.cpp).
    void AddParam(cScriptArgs* args);
    void GetParam(cScriptArgs* args);
    void SetTask(cScriptArgs* args);
    void ModifyTask(cScriptArgs* args);
    void GetText(cScriptArgs* args);
    void IsLevelCompleted(cScriptArgs* args);
    void SetLevelComplete(cScriptArgs* args);
    void LoadLevel(cScriptArgs* args);
    void AddPeople(cScriptArgs* args);
    void SetVar(cScriptArgs* args);
    void BetaWindow(cScriptArgs* args);
    void AddBuilding(cScriptArgs* args);
    void WorkerSpeed(cScriptArgs* args);

    std::map<std::string, cDelegatePtr> m_levelFunctions;
    int m_level = 0; // the level's script handle
};
