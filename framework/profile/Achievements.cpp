/*
 * Stores achievement data in the profile and tells analytics about each completion once. Progress
 * calls and profile loads both go through ReportCompletionLocked, which uses the set of reported
 * ids to filter repeats. Events are gathered under the lock and sent after it is released. The
 * sink should be installed before either happens: without one the events are dropped, though their
 * ids already count as reported.
 */
#include "framework/profile/Achievements.h"

#include <algorithm>
#include <utility>

#include "engine/core/BinaryStream.h"
#include "framework/profile/ProfileDataRegistry.h"

namespace {

bool ReadIdSet(cStream& stream, std::set<std::string>& ids) {
    std::vector<std::string> read;
    if (!StreamReadStringVector(stream, read))
        return false;
    // Repeated ids in the stream collapse into one; a failed read leaves the caller's set alone.
    ids = std::set<std::string>(read.begin(), read.end());
    return true;
}

bool WriteIdSet(cStream& stream, const std::set<std::string>& ids) {
    return StreamWriteStringVector(stream, std::vector<std::string>(ids.begin(), ids.end()));
}

} // namespace

cAchievements::cAchievements() {
    cProfileDataRegistry::RegisterGlobal(cProfileDataRegistry::kAchievementsBlock, this, kBlockVersion);
}

cAchievements::~cAchievements() { cProfileDataRegistry::Forget(this); }

void cAchievements::SetEventSink(EventSink sink) {
    cScopedLock lock(m_lock);
    m_sink = std::move(sink);
}

void cAchievements::SetPlayTimeSource(PlayTimeSource source) {
    cScopedLock lock(m_lock);
    m_playTime = std::move(source);
}

void cAchievements::SetProgress(const std::string& id, float value) {
    // 99.9 stops here and leaves no trace; 100 goes on.
    if (value < 100.0f)
        return;
    std::vector<sEvent> events;
    {
        cScopedLock lock(m_lock);
        ReportCompletionLocked(id, events);
    }
    Send(events);
}

void cAchievements::ReportCompletionLocked(const std::string& id, std::vector<sEvent>& events) {
    // insert yields false in second for an id already present, which is what makes the report
    // happen once.
    if (!m_reported.insert(id).second)
        return;
    events.push_back(sEvent{kCompletedEvent, PlayTimeIndex(), id});
}

// Half-hours of play, whole minutes counted, capped at 5.
int cAchievements::PlayTimeIndex() const {
    // 5399 seconds are 89 whole minutes and give 2, 5400 give 3, and three hours would give 6 but
    // are cut to 5. The source is called with the store's lock held.
    const double seconds = m_playTime ? m_playTime() : 0.0;
    const long minutes = seconds > 0.0 ? static_cast<long>(seconds / 60.0) : 0;
    return static_cast<int>(std::min(5L, minutes / 30));
}

void cAchievements::Send(const std::vector<sEvent>& events) const {
    EventSink sink;
    {
        cScopedLock lock(m_lock);
        // The copy lets the sink run without the lock, so it may call back into the store.
        // Replacing the sink meanwhile does not affect this batch.
        sink = m_sink;
    }
    if (!sink)
        return;
    for (const sEvent& event : events)
        sink(event.id, event.parameter, event.text);
}

std::set<std::string> cAchievements::GetCompleted() const {
    // Returns a copy made under the lock, so the caller can walk it without holding anything.
    cScopedLock lock(m_lock);
    return m_completed;
}

std::map<std::string, int32_t> cAchievements::GetValues() const {
    cScopedLock lock(m_lock);
    return m_values;
}

std::set<std::string> cAchievements::GetReported() const {
    cScopedLock lock(m_lock);
    return m_reported;
}

bool cAchievements::Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) {
    (void)profileName;
    // All parts are read into locals and swapped in together; a failure halfway changes nothing.
    std::set<std::string> completed;
    std::map<std::string, int32_t> values;
    std::set<std::string> reported;
    if (!ReadIdSet(stream, completed) || !StreamReadIntMap(stream, values))
        return false;
    if (blockVersion >= 1 && !ReadIdSet(stream, reported))
        return false;
    std::vector<sEvent> events;
    {
        cScopedLock lock(m_lock);
        m_completed.swap(completed);
        m_values.swap(values);
        // Version 0 carries no reported ids, so those in memory stay.
        if (blockVersion >= 1)
            m_reported.swap(reported);
        // Must follow the swap above. With a and b completed and only a reported, just b gets an
        // event.
        for (const std::string& id : m_completed)
            ReportCompletionLocked(id, events);
        // Not filtered like completions: three stored values send three events on each successful
        // Read.
        for (size_t i = 0; i < m_values.size(); ++i)
            events.push_back(sEvent{kValueEvent, kNoParameter, std::string()});
    }
    Send(events);
    return true;
}

bool cAchievements::Write(const wstring16& profileName, cStream& stream) {
    (void)profileName;
    // One lock spans all three parts, so they show the same moment.
    cScopedLock lock(m_lock);
    bool ok = WriteIdSet(stream, m_completed);
    ok = StreamWriteIntMap(stream, m_values) && ok;
    return WriteIdSet(stream, m_reported) && ok;
}

void cAchievements::Reset(const wstring16& profileName) {
    (void)profileName;
    cScopedLock lock(m_lock);
    // As the reported ids remain, completing an achievement again after a reset sends no second
    // event.
    m_completed.clear();
    m_values.clear();
}
