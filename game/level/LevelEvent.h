#pragma once
#include <memory>
#include <string>
#include <vector>

class cGameLevel;

// One level event: a timed event of the settings file (fires once when the
// level's elapsed time reaches it) or a periodic check (fires again each
// time its interval has gathered). When it fires it offers its targets in
// order and acts on the first one its kind accepts. The kinds derive from
// it (LevelEventKinds.h) and register a factory by type name in
// LevelEventTable; the base accepts no target.
//
// Threads: main thread only.
class cLevelEvent {
public:
    cLevelEvent(const std::string& type, cGameLevel* level) : m_type(type), m_level(level) {}
    virtual ~cLevelEvent() = default;

    // One-shot: x is the level's elapsed time, and the event fires once it
    // reaches the event's time. Repeating: x is the frame's step, gathered
    // until the interval is reached (the overshoot is dropped). True when
    // the event fired, whether or not a target was taken.
    bool Update(float x);
    // Whether the kind could act on the target now; nothing passes in the base.
    virtual bool Test(const std::string& target);
    // What the kind does to a target that passed its test.
    virtual void Act(const std::string& target);

    const std::string& GetType() const { return m_type; }
    cGameLevel* GetLevel() const { return m_level; }
    // One-shot: the level time it fires at; repeating: its interval.
    float GetTime() const { return m_time; }
    void SetTime(float seconds) { m_time = seconds; }
    // How long an offer made by the event lasts.
    float GetDuration() const { return m_duration; }
    void SetDuration(float seconds) { m_duration = seconds; }
    bool IsRepeating() const { return m_repeat; }
    void SetRepeating(bool repeat) { m_repeat = repeat; }
    float GetGathered() const { return m_elapsed; }
    const std::vector<std::string>& GetTargets() const { return m_targets; }
    void AddTarget(const std::string& target) { m_targets.push_back(target); }

private:
    void Fire();

    std::string m_type;
    cGameLevel* m_level;
    std::vector<std::string> m_targets;
    float m_elapsed = 0.0f;
    float m_time = 0.0f;
    float m_duration = 0.0f;
    bool m_repeat = false;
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
