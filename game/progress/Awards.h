#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Singleton.h"

class cXmlNode;

// The eleven awards, by id:
//   1 "20hut", 2 "10gold", 3 "20cottage", 4 "60saved", 5 "4school", 6 "15cafe",
//   7 "100income_build", 8 "5vill", 9 "all_complete", 10 "all_gold", 11 "all_cups".
constexpr int32_t kAwardCount = 11;
constexpr int32_t kAwardTenGold = 2;
constexpr int32_t kAwardSavedTourists = 4;
constexpr int32_t kAwardAllComplete = 9;
constexpr int32_t kAwardAllGold = 10;
// Granted together with the tenth award received, whatever that is.
constexpr int32_t kAwardAllCups = 11;

// The id of an award name; 0 (no award) for any other text.
int32_t AwardNameToId(const std::string& name);
// The name of award index + 1 (index 0..10); "" for any other index.
std::string AwardIdToName(int32_t index);

// One counter of the awards balance: after exactly m_threshold counts the
// award of that name is due.
struct cAwardsBalanceEntry {
    int32_t m_threshold = 0;
    std::string m_award;
    bool m_arrowUp = false;

    bool operator==(const cAwardsBalanceEntry&) const = default;
};

// The awards balance: which count of which building kind (or of rescued
// tourists, counter "saved_tourists") earns which award. Read once from the
// XML resource "awards_balance" when first used and never changed; it may be
// first used on the loading thread or on the main thread.
//
//   <awards_balance>
//     <award type="hotel_button" name="20hut" count="20" bubble_arrow_up="1"/>
//   </awards_balance>
class cAwardsBalance : public Singletone<cAwardsBalance> {
public:
    static constexpr const char* kResourceName = "awards_balance";
    static constexpr const char* kSavedTourists = "saved_tourists";

    // Creates the balance on first use; two threads asking at once get one.
    static cAwardsBalance* Instance();

    // The entry of exactly that counter type.
    bool Find(const std::string& type, int32_t& threshold, std::string& award) const;
    // The entry whose type is the kind name up to its last "_" (the whole
    // name when it has none).
    bool FindByPrefix(const std::string& kind, int32_t& threshold, std::string& award) const;
    // The arrow of the first entry (in type order) of that award; false when none.
    bool IsArrowUp(const std::string& award) const;

    const std::map<std::string, cAwardsBalanceEntry>& GetEntries() const { return m_entries; }

    // Entries from the children of a document's root element (a later entry
    // of one type replaces an earlier one); a null root gives none.
    static std::map<std::string, cAwardsBalanceEntry> ReadEntries(const cXmlNode* root);

private:
    friend class Singletone<cAwardsBalance>;
    cAwardsBalance();

    std::map<std::string, cAwardsBalanceEntry> m_entries;
};
