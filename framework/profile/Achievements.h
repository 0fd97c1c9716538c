#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Lock.h"
#include "engine/core/Singleton.h"
#include "framework/profile/ProfileDataBlock.h"

// The achievements store, data block 1 of the global profile: completed ids,
// values by id and the ids whose completion analytics has been told.
// Payload, block version 1: uint32 count and the completed ids (narrow
// strings, in order); uint32 count and per value its id and int32, in key
// order; (version >= 1) uint32 count and the reported ids.
//
// The containers are under the store's lock; analytics events are sent
// after it is released.
class cAchievements : public Singletone<cAchievements>, public cProfileDataBlock {
public:
    static constexpr uint32_t kBlockVersion = 1;
    // A completion (parameter: the play-time index, text: the id) and a
    // stored value (no parameter).
    static constexpr uint32_t kCompletedEvent = 1000012;
    static constexpr uint32_t kValueEvent = 1000013;
    static constexpr int kNoParameter = -1;

    // Where events go (the analytics service installs itself); none: dropped.
    using EventSink = std::function<void(uint32_t eventId, int parameter, const std::string& text)>;
    // The total play time in seconds; none: 0.
    using PlayTimeSource = std::function<double()>;

    ~cAchievements() override;

    void SetEventSink(EventSink sink);
    void SetPlayTimeSource(PlayTimeSource source);

    // From 100 on, the id's completion is reported once (the first time).
    void SetProgress(const std::string& id, float value);

    std::set<std::string> GetCompleted() const;
    std::map<std::string, int32_t> GetValues() const;
    std::set<std::string> GetReported() const;

    bool Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) override;
    bool Write(const wstring16& profileName, cStream& stream) override;
    // Clears the completed ids and the values; the reported ids stay.
    void Reset(const wstring16& profileName) override;

private:
    friend class Singletone<cAchievements>;
    cAchievements();

    struct sEvent {
        uint32_t id;
        int parameter;
        std::string text;
    };
    // Under the lock: records the id as reported and queues its event.
    void ReportCompletionLocked(const std::string& id, std::vector<sEvent>& events);
    int PlayTimeIndex() const;
    void Send(const std::vector<sEvent>& events) const;

    std::set<std::string> m_completed;
    std::map<std::string, int32_t> m_values;
    mutable cCriticalSection m_lock;
    std::set<std::string> m_reported;
    EventSink m_sink;
    PlayTimeSource m_playTime;
};
