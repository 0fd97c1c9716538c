/*
 * Stores a player's progress as a flat run of binary items and reads it back. The stream holds no
 * item names or tags, so the writer and the reader must go through the same fields in the same
 * order with the same types. Writing first makes a copy with the checked values brought into
 * range, then writes that copy. Reading goes through cProgressReader, which remembers the first
 * item that failed, and fills a local block that replaces the caller's only after the last check
 * has passed.
 */
#include "game/progress/ProgressBlock.h"

#include <algorithm>
#include <cmath>

#include "engine/core/BinaryStream.h"
#include "engine/core/Stream.h"

namespace {

// --- writing -------------------------------------------------------------------

bool WriteCount(cStream& stream, size_t count) { return StreamWriteUInt(stream, static_cast<uint32_t>(count)); }

bool WriteValue(cStream& stream, int32_t value) { return StreamWriteInt(stream, value); }
bool WriteValue(cStream& stream, bool value) { return StreamWriteBool(stream, value); }
bool WriteValue(cStream& stream, const std::string& value) { return StreamWriteString(stream, value); }
bool WriteValue(cStream& stream, const std::vector<std::string>& value) {
    return StreamWriteStringVector(stream, value);
}
bool WriteValue(cStream& stream, const cLocationResult& value) {
    return StreamWriteInt(stream, value.m_cup) && StreamWriteInt(stream, value.m_tourists);
}
// The field order is the stored format; ReadGoalTask reads the same six fields in the same order.
bool WriteValue(cStream& stream, const cGoalTask& task) {
    return StreamWriteString(stream, task.m_text) && StreamWriteBool(stream, task.m_done) &&
           StreamWriteInt(stream, task.m_current) && StreamWriteInt(stream, task.m_need) &&
           StreamWriteInt(stream, task.m_value) && StreamWriteString(stream, task.m_extra);
}

// Stores the entry count, then each key followed by its value; cProgressReader::Map expects this
// layout. The type of the value picks the WriteValue overload, and an overload for a new value
// type has to be declared above this template to be found.
template <class Value>
bool WriteMap(cStream& stream, const std::map<std::string, Value>& map) {
    bool ok = WriteCount(stream, map.size());
    // The old result is tested last, so one failed entry keeps ok false while the remaining
    // entries are still attempted.
    for (const auto& [key, value] : map)
        ok = StreamWriteString(stream, key) && WriteValue(stream, value) && ok;
    return ok;
}

bool WriteIntList(cStream& stream, const std::vector<int32_t>& list) {
    bool ok = WriteCount(stream, list.size());
    for (int32_t value : list)
        ok = StreamWriteInt(stream, value) && ok;
    return ok;
}

// --- reading -------------------------------------------------------------------

// Reads the items one after the other; the first failure names its item and
// every later call does nothing.
class cProgressReader {
public:
    explicit cProgressReader(cStream& stream) : m_stream(stream) {}

    // Null as long as every item so far was read and valid. The pointer is the item name given by
    // the caller, not a copy, so names must outlive the reader; string literals do.
    const char* Failed() const { return m_failed; }

    void Time(float& value, const char* item) {
        // The range is checked only after a successful read. NaN and infinity fail isfinite, and
        // -1.0 fails the second test.
        if (Next(StreamReadFloat(m_stream, value), item))
            Check(std::isfinite(value) && value >= 0.0f, item);
    }
    void Int(int32_t& value, const char* item) { Next(StreamReadInt(m_stream, value), item); }
    void IntIn(int32_t& value, int32_t low, int32_t high, const char* item) {
        if (Next(StreamReadInt(m_stream, value), item))
            Check(value >= low && value <= high, item);
    }
    void Bool(bool& value, const char* item) { Next(StreamReadBool(m_stream, value), item); }
    void String(std::string& value, const char* item) { Next(StreamReadString(m_stream, value), item); }
    void Strings(std::vector<std::string>& value, const char* item) {
        Next(StreamReadStringVector(m_stream, value), item);
    }

    // A map whose entries are at least minEntryBytes long; readValue(stream,
    // value) -> bool reads one value and checks it. A repeated key keeps the
    // later value.
    template <class Value, class ReadValue>
    void Map(std::map<std::string, Value>& map, uint32_t minEntryBytes, ReadValue readValue, const char* item) {
        uint32_t count = 0;
        // The smallest entry size lets a count be held against the bytes left: with 12-byte
        // entries, 120 remaining bytes can hold at most 10. After an earlier failure Next returns
        // false here, so the loop never runs on a count from a misplaced position.
        if (!Next(StreamReadCount(m_stream, count, minEntryBytes), item))
            return;
        for (uint32_t i = 0; i < count; ++i) {
            std::string key;
            Value value{};
            // The key and its value form one step, so a bad value in any entry is reported under
            // the name of the whole map. Entries already added stay in the map, which belongs to
            // the block that is dropped on failure.
            if (!Next(StreamReadString(m_stream, key) && readValue(m_stream, value), item))
                return;
            map[std::move(key)] = std::move(value);
        }
    }

    void Awards(std::vector<int32_t>& awards, const char* item) {
        uint32_t count = 0;
        if (!Next(StreamReadCount(m_stream, count, 4), item))
            return;
        // The count has been read with a minimum of 4 bytes per id before the list is sized to it.
        awards.resize(count);
        for (int32_t& id : awards) {
            if (!Next(StreamReadInt(m_stream, id), item) || !Check(id >= 1 && id <= 11, item))
                return;
        }
        // Repeats are searched for in a sorted copy because the list itself must keep its order of
        // receipt. For 3, 1, 3 the copy becomes 1, 3, 3, and the equal neighbours make the item
        // fail. An empty list passes.
        std::vector<int32_t> sorted = awards;
        std::sort(sorted.begin(), sorted.end());
        Check(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(), item);
    }

    void End() {
        // Bytes left over mean that the data does not have this layout, even if every item
        // happened to read well. An earlier failure keeps its own name.
        if (!m_failed && m_stream.GetPosition() != m_stream.GetSize())
            m_failed = "bytes after the last item";
    }

private:
    // Every read and check reports through here. Once m_failed is set the answer is false whatever
    // the new result is, so the first failure is the one reported and callers stop working on
    // their value.
    bool Next(bool read, const char* item) {
        if (m_failed)
            return false;
        if (!read)
            m_failed = item;
        return read;
    }
    bool Check(bool valid, const char* item) { return Next(valid, item); }

    cStream& m_stream;
    const char* m_failed = nullptr;
};

// Both numbers are read before the cup is checked. A cup of 5 makes the entry fail, and with it
// the whole block.
bool ReadLocationResult(cStream& stream, cLocationResult& result) {
    return StreamReadInt(stream, result.m_cup) && StreamReadInt(stream, result.m_tourists) &&
           result.m_cup >= cLocationResult::kNoCup && result.m_cup <= cLocationResult::kGold;
}

bool ReadBlueprint(cStream& stream, bool& done) { return StreamReadBool(stream, done); }

bool ReadGoalTask(cStream& stream, cGoalTask& task) {
    return StreamReadString(stream, task.m_text) && StreamReadBool(stream, task.m_done) &&
           StreamReadInt(stream, task.m_current) && StreamReadInt(stream, task.m_need) &&
           StreamReadInt(stream, task.m_value) && StreamReadString(stream, task.m_extra);
}

bool ReadText(cStream& stream, std::string& text) { return StreamReadString(stream, text); }

bool ReadNames(cStream& stream, std::vector<std::string>& names) { return StreamReadStringVector(stream, names); }

bool ReadResearchState(cStream& stream, int32_t& state) {
    return StreamReadInt(stream, state) && state >= sProgressBlock::kResearchLocked &&
           state <= sProgressBlock::kResearchComplete;
}

bool ReadCounter(cStream& stream, int32_t& count) { return StreamReadInt(stream, count); }

// Smallest stored entry of each map: a key's length, then the value's least bytes.
constexpr uint32_t kKeyBytes = 4;
// These sizes must not exceed what the writer can produce for an entry, or a valid map of short
// entries would be refused. They change together with the WriteValue overloads.
constexpr uint32_t kResultEntry = kKeyBytes + 8;
constexpr uint32_t kBlueprintEntry = kKeyBytes + 1;
// After the key come the text's length, the done flag, three integers and the extra text's length:
// 4 + 4 + 1 + 12 + 4 = 25 bytes when all the strings are empty.
constexpr uint32_t kTaskEntry = kKeyBytes + 4 + 1 + 12 + 4;
// Used for maps of texts and also for the map of name lists, where the last 4 bytes are the list's
// count.
constexpr uint32_t kTextEntry = kKeyBytes + 4;
constexpr uint32_t kIntEntry = kKeyBytes + 4;

// NaN, infinity and -2.5 all become 0, which the reader's Time accepts.
float StorableTime(float time) { return std::isfinite(time) && time > 0.0f ? time : 0.0f; }

// A copy of the block with every value the reader checks in its range.
sProgressBlock StorableBlock(const sProgressBlock& block) {
    // Works on a copy so that saving never alters the running game's values. A check added to the
    // reader needs its counterpart here, otherwise a block could be written that cannot be read
    // back.
    sProgressBlock b = block;
    b.m_levelTime = StorableTime(b.m_levelTime);
    b.m_incomeTimer = StorableTime(b.m_incomeTimer);
    b.m_researchElapsed = StorableTime(b.m_researchElapsed);
    b.m_logo = std::clamp(b.m_logo, 0, sProgressBlock::kMaxLogo);
    for (auto& [key, result] : b.m_locationResults)
        result.m_cup = std::clamp(result.m_cup, cLocationResult::kNoCup, cLocationResult::kGold);
    for (auto& [name, state] : b.m_researchLevels)
        state = std::clamp(state, sProgressBlock::kResearchLocked, sProgressBlock::kResearchComplete);
    // Keeps the first occurrence of each valid id, in order: 5, 0, 5, 12, 2 becomes 5, 2.
    std::vector<int32_t> awards;
    for (int32_t id : b.m_awards)
        if (id >= 1 && id <= 11 && std::find(awards.begin(), awards.end(), id) == awards.end())
            awards.push_back(id);
    b.m_awards = std::move(awards);
    return b;
}

} // namespace

bool WriteProgressBlock(cStream& stream, const sProgressBlock& block) {
    const sProgressBlock b = StorableBlock(block);
    bool ok = StreamWriteFloat(stream, b.m_levelTime);
    // The write stands before "&& ok" so that it is still attempted after an earlier failure; the
    // result stays false from the first failure on.
    ok = StreamWriteFloat(stream, b.m_incomeTimer) && ok;
    ok = StreamWriteInt(stream, b.m_spareValue) && ok;
    ok = StreamWriteInt(stream, b.m_wealth) && ok;
    ok = WriteMap(stream, b.m_locationResults) && ok;
    ok = WriteMap(stream, b.m_blueprints) && ok;
    ok = StreamWriteBool(stream, b.m_researchRunning) && ok;
    ok = StreamWriteString(stream, b.m_researchName) && ok;
    ok = StreamWriteFloat(stream, b.m_researchElapsed) && ok;
    ok = StreamWriteBool(stream, b.m_male) && ok;
    ok = StreamWriteInt(stream, b.m_logo) && ok;
    ok = StreamWriteStringVector(stream, b.m_appliedBonuses) && ok;
    ok = WriteMap(stream, b.m_tasks) && ok;
    ok = WriteMap(stream, b.m_questProgress) && ok;
    ok = StreamWriteStringVector(stream, b.m_activeQuests) && ok;
    ok = WriteMap(stream, b.m_characterQuests) && ok;
    ok = StreamWriteStringVector(stream, b.m_enabledCharacters) && ok;
    ok = StreamWriteInt(stream, b.m_researchPoints) && ok;
    ok = WriteMap(stream, b.m_questStartup) && ok;
    ok = WriteMap(stream, b.m_researchLevels) && ok;
    ok = StreamWriteInt(stream, b.m_researchGroup) && ok;
    ok = WriteMap(stream, b.m_awardCounters) && ok;
    ok = StreamWriteInt(stream, b.m_savedTourists) && ok;
    return WriteIntList(stream, b.m_awards) && ok;
}

bool ReadProgressBlock(cStream& stream, sProgressBlock& block, std::string& error) {
    // Everything is read into this local block, so the caller's block is untouched if any item
    // fails.
    sProgressBlock b;
    cProgressReader r(stream);
    r.Time(b.m_levelTime, "level time");
    r.Time(b.m_incomeTimer, "income timer");
    r.Int(b.m_spareValue, "spare value");
    r.Int(b.m_wealth, "map money");
    r.Map(b.m_locationResults, kResultEntry, ReadLocationResult, "location results");
    r.Map(b.m_blueprints, kBlueprintEntry, ReadBlueprint, "blueprints");
    r.Bool(b.m_researchRunning, "research running");
    r.String(b.m_researchName, "research name");
    r.Time(b.m_researchElapsed, "research time");
    r.Bool(b.m_male, "figure");
    r.IntIn(b.m_logo, 0, sProgressBlock::kMaxLogo, "logo");
    r.Strings(b.m_appliedBonuses, "applied bonuses");
    r.Map(b.m_tasks, kTaskEntry, ReadGoalTask, "tasks");
    r.Map(b.m_questProgress, kTextEntry, ReadText, "quest progress");
    r.Strings(b.m_activeQuests, "active quests");
    r.Map(b.m_characterQuests, kTextEntry, ReadNames, "character quests");
    r.Strings(b.m_enabledCharacters, "enabled characters");
    r.Int(b.m_researchPoints, "research points");
    r.Map(b.m_questStartup, kTextEntry, ReadText, "quest start-up");
    r.Map(b.m_researchLevels, kIntEntry, ReadResearchState, "research states");
    r.Int(b.m_researchGroup, "research group");
    r.Map(b.m_awardCounters, kIntEntry, ReadCounter, "award counters");
    r.Int(b.m_savedTourists, "saved tourists");
    r.Awards(b.m_awards, "awards");
    // The end check has to follow the last item. It compares with the size of the whole stream, so
    // nothing may be stored after this block.
    r.End();
    if (r.Failed()) {
        error = r.Failed();
        return false;
    }
    block = std::move(b);
    return true;
}
