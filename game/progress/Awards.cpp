/*
 * Translates between award names and numeric ids, and answers which counter value earns which
 * award. The balance is parsed once, in the constructor through ReadEntries, into a map keyed by
 * counter type; the lookups after that only read the map, so they take no lock. A caller tries
 * Find with the full kind first and FindByPrefix second.
 */
#include "game/progress/Awards.h"

#include <mutex>

#include "engine/core/XmlNode.h"
#include "game/progress/ProgressXml.h"

namespace {

// The order is the id: position plus one, so a moved name would change what the ids held by a
// profile mean.
constexpr const char* kAwardNames[kAwardCount] = {
    "20hut", "10gold", "20cottage", "60saved", "4school", "15cafe", "100income_build", "5vill",
    "all_complete", "all_gold", "all_cups",
};

std::mutex g_awardsBalanceCreation;

} // namespace

int32_t AwardNameToId(const std::string& name) {
    for (int32_t i = 0; i < kAwardCount; ++i)
        if (name == kAwardNames[i])
            return i + 1;
    return 0;
}

// Takes a zero-based index, unlike the id from AwardNameToId: "10gold" has id 2 and index 1.
std::string AwardIdToName(int32_t index) {
    return index >= 0 && index < kAwardCount ? kAwardNames[index] : std::string();
}

cAwardsBalance* cAwardsBalance::Instance() {
    if (cAwardsBalance* existing = InstanceIfCreated())
        return existing;
    // Taken only while no balance exists yet, so later calls skip the mutex.
    std::lock_guard<std::mutex> guard(g_awardsBalanceCreation);
    return Singletone<cAwardsBalance>::Instance();
}

cAwardsBalance::cAwardsBalance() {
    const cProgressXml balance(kResourceName);
    m_entries = ReadEntries(balance.Root());
}

std::map<std::string, cAwardsBalanceEntry> cAwardsBalance::ReadEntries(const cXmlNode* root) {
    std::map<std::string, cAwardsBalanceEntry> entries;
    for (const cXmlNode* child = root ? root->GetFirstChild() : nullptr; child; child = child->GetNext()) {
        const std::string arrow = ProgressAttribute(child, "bubble_arrow_up");
        entries[ProgressAttribute(child, "type")] = {ProgressIntAttribute(child, "count"),
                                                     ProgressAttribute(child, "name"),
                                                     arrow == "1" || arrow == "true"};
    }
    return entries;
}

bool cAwardsBalance::Find(const std::string& type, int32_t& threshold, std::string& award) const {
    const auto it = m_entries.find(type);
    if (it == m_entries.end())
        return false;
    threshold = it->second.m_threshold;
    award = it->second.m_award;
    return true;
}

bool cAwardsBalance::FindByPrefix(const std::string& kind, int32_t& threshold, std::string& award) const {
    // "hotel_button_2" looks up "hotel_button"; without a "_", rfind gives npos and substr keeps
    // the whole name.
    return Find(kind.substr(0, kind.rfind('_')), threshold, award);
}

bool cAwardsBalance::IsArrowUp(const std::string& award) const {
    for (const auto& [type, entry] : m_entries)
        if (entry.m_award == award)
            return entry.m_arrowUp;
    return false;
}
