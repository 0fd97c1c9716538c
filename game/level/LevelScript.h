#pragma once
#include <string>

class cScriptInterface;

// A level's own script state, run from the script resource named like the
// level. The state belongs to the level alone: other holders of the script
// resource (quests, dialog forms) keep theirs, and a reload gives the level
// a fresh state without unloading anything they use.
//
// Threads: main thread only.
class cLevelScript {
public:
    cLevelScript() = default;
    ~cLevelScript();
    cLevelScript(const cLevelScript&) = delete;
    cLevelScript& operator=(const cLevelScript&) = delete;

    // Drops the current state and runs the named script resource's chunk in
    // a new one; false (and no state) when no such resource exists.
    bool Load(const std::string& resource);
    // Whether the chunk stopped with an error as it was last loaded.
    bool HasFailed() const { return m_failed; }
    // Whether the named script resource exists and compiles, found without
    // running anything (a chunk run too early could reach another level);
    // when not, reason says why.
    static bool Check(const std::string& resource, std::string& reason);
    void Release();
    // Null without a state.
    cScriptInterface* GetInterface() const { return m_interface; }

private:
    cScriptInterface* m_interface = nullptr;
    bool m_failed = false;
};
