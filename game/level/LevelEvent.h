#pragma once
#include <memory>
#include <string>
#include <vector>

class cGameLevel;

// One level event: a timed event of the settings file (fires once when the
// level's elapsed time reaches it) or a periodic check. The event kinds
// derive from it and register a factory by type name in LevelEventTable.
//
// Threads: main thread only.
class cLevelEvent {
public:
    cLevelEvent(const std::string& type, cGameLevel* level) : m_type(type), m_level(level) {}
    virtual ~cLevelEvent() = default;

    // One-shot: true once the event has fired at or after its time (the
    // caller then drops it). The base fires and does nothing else.
    virtual bool Update(float elapsed);
    // What the event does when it fires; nothing in the base.
    virtual void Fire() {}

    const std::string& GetType() const { return m_type; }
    cGameLevel* GetLevel() const { return m_level; }
    float GetTime() const { return m_time; }
    void SetTime(float seconds) { m_time = seconds; }
    float GetDuration() const { return m_duration; }
    void SetDuration(float seconds) { m_duration = seconds; }
    const std::vector<std::string>& GetTargets() const { return m_targets; }
    void AddTarget(const std::string& target) { m_targets.push_back(target); }

private:
    std::string m_type;
    cGameLevel* m_level;
    std::vector<std::string> m_targets;
    float m_time = 0.0f;
    float m_duration = 0.0f;
};

// Makes an event of its type for the level; name is the event's own name.
using LevelEventFactory = std::unique_ptr<cLevelEvent> (*)(const std::string& type, const std::string& name,
                                                           cGameLevel* level);

// The event types by name (newest registration wins).
namespace LevelEventTable {
void Register(const std::string& type, LevelEventFactory factory);
void Clear();
// Null for a type never registered.
std::unique_ptr<cLevelEvent> CreateLevelEvent(const std::string& type, const std::string& name, cGameLevel* level);
} // namespace LevelEventTable
