/*
 * Keeps one player's progress and turns it into unlocked researches and awards. Location results
 * drive both: the highest location with a cup decides which researches open, and the cups and
 * golds decide the completion awards, while building and tourist counters earn the others. New
 * awards pass through AddAward, which also hands out the last one. Read, Load and Write share a
 * flag that stops a profile whose block was refused from being saved over its file. IsResearched
 * works on the profile that OnActivate made current.
 */
#include "game/progress/GameProfile.h"

#include <algorithm>
#include <climits>

#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/XmlNode.h"
#include "engine/scene/GameForm.h"
#include "game/progress/Awards.h"
#include "game/progress/LocationDesc.h"
#include "game/progress/ProgressXml.h"
#include "game/progress/ResearchList.h"

// Does not own the profile: OnActivate sets it, and the destructor of that same profile clears it.
cGameProfile* cGameProfile::s_current = nullptr;

namespace {

constexpr const char* kLocationPrefix = "location";
constexpr size_t kLocationPrefixLength = 8;

// N of a key "location" N with N of 1..max written in plain digits; 0 for any other key.
int LocationNumberOfKey(const std::string& key, int max) {
    if (key.compare(0, kLocationPrefixLength, kLocationPrefix) != 0)
        return 0;
    const std::string digits = key.substr(kLocationPrefixLength);
    // At most four digits, so std::stoi cannot overflow and the number stays within
    // kMaxLocationNumber. "location12" gives 12; "location", "location1a" and "location12345" give
    // 0.
    if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return 0;
    const int number = std::stoi(digits);
    return number <= max ? number : 0;
}

// The refused file goes beside its name, never over one kept before.
void KeepRefusedProfileFile(const std::string& path) {
    std::string error;
    const std::string kept = KeepFileAside(path, error);
    if (kept.empty())
        LOG_ERR("The profile file \"%s\" could not be kept aside (%s)", path.c_str(), error.c_str());
    else
        LOG_WARN("The profile file that could not be read was kept as \"%s\"", kept.c_str());
}

} // namespace

// --- life, file and activation ---------------------------------------------------------

cGameProfile::cGameProfile() {
    SetCursorOptions();
    Reset();
}

cGameProfile::~cGameProfile() {
    // Destroying some other player's profile must leave the active one in place.
    if (s_current == this)
        s_current = nullptr;
}

std::unique_ptr<cProfile> CreateGameProfile() { return std::make_unique<cGameProfile>(); }

void cGameProfile::Reset() {
    // Only the fields carried over here survive; everything else in the block takes its default
    // from the fresh one. A field added to sProgressBlock is therefore reset unless it is also
    // copied or moved here.
    sProgressBlock fresh;
    fresh.m_male = m_male;
    fresh.m_logo = m_logo;
    fresh.m_appliedBonuses = std::move(m_appliedBonuses);
    fresh.m_enabledCharacters = std::move(m_enabledCharacters);
    static_cast<sProgressBlock&>(*this) = std::move(fresh);
    m_totalIncome = 0;
    m_money = m_materials = m_workers = m_busyWorkers = 0;
    m_completedLevel.clear();
}

bool cGameProfile::Write(cStream& stream) {
    if (m_blockRefused)
        return false;
    return WriteProgressBlock(stream, *this);
}

bool cGameProfile::Read(cStream& stream, int32_t dataVersion) {
    (void)dataVersion;
    // Set even when the block is then refused, so ShowLogo does not load the same file again.
    m_loaded = true;
    std::string error;
    if (ReadProgressBlock(stream, *this, error))
        return true;
    LOG_ERR("The progress of the profile \"%s\" does not read (%s); nothing of it is used",
            ToUtf8(GetName()).c_str(), error.c_str());
    // From here on Write fails for this profile, which keeps its start values from replacing the
    // saved progress.
    m_blockRefused = true;
    return false;
}

bool cGameProfile::Load() {
    const bool refusedBefore = m_blockRefused;
    // Cleared so that, after the base class has loaded, the flag tells whether this very load
    // refused the block. The earlier value is put back afterwards, so a later load does not lift a
    // refusal.
    m_blockRefused = false;
    if (cProfile::Load()) {
        m_blockRefused = refusedBefore;
        return true;
    }
    if (m_blockRefused)
        KeepRefusedProfileFile(GetFilePath());
    else
        m_blockRefused = refusedBefore;
    return false;
}

void cGameProfile::OnActivate() {
    s_current = this;
    const cResearchList* list = cResearchList::Instance();
    FillResearchStates(*list);
    UnlockResearches();
    // Written back, so the stored group itself is in range from now on, not just the answer of the
    // getter.
    m_researchGroup = GetResearchGroup();
    m_firstCompletedLocation = 0;
    SetCursorOptions();
}

void cGameProfile::ShowLogo(cGameForm* form) {
    if (!m_loaded)
        Load();
    cGameObject* logo = form ? form->FindChild("logo") : nullptr;
    if (!logo)
        return;
    logo->SetVisible(true);
    logo->Properties().SetByName("logo", std::to_string(m_logo));
}

// Starts from the current options and sets them back whole, so the other settings stay. Running at
// each activation, it overrides whatever cursor choice the profile held.
void cGameProfile::SetCursorOptions() {
    sProfileOptions options = GetOptions();
    options.systemCursor = true;
    options.hardwareCursor = true;
    SetOptions(options);
}

// Every activation, not only a new player's: a research added to the game
// data after the profile was saved starts locked rather than complete.
void cGameProfile::FillResearchStates(const cResearchCatalogue& list) {
    std::vector<std::string> names;
    list.GetAllNames(names);
    for (const std::string& name : names)
        m_researchLevels.try_emplace(name, kResearchLocked);
}

// --- researches ---------------------------------------------------------------------------

void cGameProfile::UnlockResearches() {
    std::vector<std::string> names;
    cResearchList::Instance()->GetUnlockedNames(names, GetHighestLocation(m_locationResults));
    for (const std::string& name : names) {
        // Finds the stored state or inserts an available one. Only a locked state is raised, so a
        // level already reached is not lowered when this runs again.
        int32_t& state = m_researchLevels.try_emplace(name, kResearchAvailable).first->second;
        if (state == kResearchLocked)
            state = kResearchAvailable;
    }
}

void cGameProfile::UnlockResearch(const std::string& name) {
    // Checked before the map is touched: an entry made for an unknown name would turn its state
    // from complete, the answer for names not held, into merely available.
    if (!cResearchList::Instance()->HasName(name)) {
        LOG_WARN("No research \"%s\" to unlock", name.c_str());
        return;
    }
    int32_t& state = m_researchLevels.try_emplace(name, kResearchAvailable).first->second;
    if (state == kResearchLocked)
        state = kResearchAvailable;
}

int32_t cGameProfile::GetResearchState(const std::string& name) const {
    const auto it = m_researchLevels.find(name);
    return it == m_researchLevels.end() ? kResearchComplete : it->second;
}

bool cGameProfile::IsResearchDone(const std::string& name) const { return GetResearchState(name) >= kResearchComplete; }

// An empty list counts as done.
bool cGameProfile::AreResearchesDone(const std::vector<std::string>& names) const {
    return std::all_of(names.begin(), names.end(), [this](const std::string& name) { return IsResearchDone(name); });
}

int cGameProfile::GetResearchGroup() const {
    const int groups = cResearchList::Instance()->GetGroupCount();
    // With 3 groups a stored 5 gives 2. The zero case is separate because std::clamp needs a lower
    // bound no greater than the upper one.
    return groups == 0 ? 0 : std::clamp(m_researchGroup, 0, groups - 1);
}

bool IsResearched(const std::string& requirement) {
    const cGameProfile* profile = cGameProfile::s_current;
    if (!profile)
        return true;
    size_t split = requirement.find('#');
    // A "#" wins over a "_". The last "_" separates a level only when the text before it is a spec
    // building; otherwise the whole text, underscores included, is the blueprint key.
    if (split == std::string::npos) {
        split = requirement.rfind('_');
        if (split == std::string::npos || !cResearchList::Instance()->IsSpecBuilding(requirement.substr(0, split))) {
            // A blueprint or a route: bought once the lab has finished it.
            const auto it = profile->m_blueprints.find(requirement);
            return it == profile->m_blueprints.end() || it->second;
        }
    }
    const int level = cXmlNode::ParseInt(requirement.substr(split + 1, split + 2));
    // "item#2" holds from state 2 upward, so a complete research (3) meets it, and so does an item
    // the profile does not hold.
    return profile->GetResearchState(requirement.substr(0, split)) >= level;
}

// --- locations ----------------------------------------------------------------------------

int cGameProfile::GetHighestLocation(const std::map<std::string, cLocationResult>& results) {
    // Gaps do not matter: cups at 1 and 3 give 3 even though 2 has none.
    int highest = 0;
    for (const auto& [key, result] : results)
        if (result.m_cup != cLocationResult::kNoCup)
            highest = std::max(highest, LocationNumberOfKey(key, kMaxLocationNumber));
    return highest;
}

std::string cGameProfile::GetNextLocationName() const {
    // The highest location may lie above kMaxLocation, since keys up to kMaxLocationNumber are
    // read: with no cup the name is "location1", with a cup at 57 it is "location40".
    return kLocationPrefix + std::to_string(std::min(GetHighestLocation(m_locationResults) + 1, kMaxLocation));
}

cLocationResult& cGameProfile::LocationResult(int number) {
    // The reference stays valid while other results are added, because std::map does not move its
    // entries.
    return m_locationResults[kLocationPrefix + std::to_string(number)];
}

// --- awards ----------------------------------------------------------------------------------

int32_t cGameProfile::CountBuilding(const std::string& kind) {
    const cAwardsBalance* balance = cAwardsBalance::Instance();
    int32_t threshold = 0;
    std::string award;
    std::string key = kind;
    if (!balance->Find(kind, threshold, award)) {
        if (!balance->FindByPrefix(kind, threshold, award))
            return 0;
        // Counts under the type that matched, so variants share one counter: "hotel_button_1" and
        // "hotel_button_2" both raise "hotel_button".
        key = kind.substr(0, kind.rfind('_'));
    }
    int32_t& count = m_awardCounters[key];
    if (count < INT32_MAX)
        ++count;
    const int32_t id = AwardNameToId(award);
    // Equality, not "at least": with a threshold of 20 the 20th building earns the award and the
    // 21st returns 0. An award name outside the known list has id 0 and earns nothing, though the
    // building is still counted.
    if (count != threshold || id == 0 || HasAward(id))
        return 0;
    AddAward(id);
    return id;
}

int32_t cGameProfile::AddSavedTourist() {
    if (m_savedTourists < INT32_MAX)
        ++m_savedTourists;
    int32_t threshold = 0;
    std::string award;
    // The result can be ignored: without an entry the threshold stays 0, which a count starting at
    // 0 has already passed after the increment above.
    cAwardsBalance::Instance()->Find(cAwardsBalance::kSavedTourists, threshold, award);
    if (m_savedTourists != threshold || HasAward(kAwardSavedTourists))
        return 0;
    AddAward(kAwardSavedTourists);
    return kAwardSavedTourists;
}

bool cGameProfile::AddAward(int32_t id) {
    if (id < 1 || id > kAwardCount) {
        LOG_WARN("No award has the id %d", id);
        return false;
    }
    if (HasAward(id))
        return false;
    m_awards.push_back(id);
    // The nested call appends award 11 as the eleventh entry, so the size no longer equals ten and
    // the recursion ends there. If award 11 is already held, that call changes nothing.
    if (m_awards.size() == static_cast<size_t>(kAwardsForAllCups))
        AddAward(kAwardAllCups);
    return true;
}

// Half rounded up: 21 locations ask for 10 + 1 = 11 golds.
int32_t cGameProfile::GoldsForAward(int32_t locations) { return locations / 2 + locations % 2; }

int32_t cGameProfile::CountGameLocations() {
    const cProgressXml levelsDesc(cLocationDesc::kLevelsDescResource);
    // A missing document or table leaves the count at 0, for which DueCompletionAwards answers no
    // awards.
    const cXmlNode* table = levelsDesc.Root() ? levelsDesc.Root()->FindChild("locations_desc") : nullptr;
    int32_t count = 0;
    for (const cXmlNode* entry = table ? table->GetFirstChild() : nullptr; entry; entry = entry->GetNext())
        count += LocationNumberOfKey(entry->m_name, kMaxLocationNumber) != 0;
    return count;
}

std::vector<int32_t> cGameProfile::DueCompletionAwards(int32_t locations) const {
    if (locations <= 0)
        return {};
    int gold = 0;
    int cups = 0;
    int golds = 0;
    for (const auto& [key, result] : m_locationResults) {
        const int number = LocationNumberOfKey(key, kMaxLocationNumber);
        if (number == 0)
            continue;
        // Counted before the range check, so golds from locations beyond the game's count still
        // help toward award 2. In a game of 4 locations, golds at 1 and 7 reach the 2 that it asks
        // for, while only location 1 counts as a cup below.
        gold += result.m_cup == cLocationResult::kGold;
        // Results of locations the game does not have (an older game's) do
        // not stand in for its own.
        if (number > locations)
            continue;
        cups += result.m_cup != cLocationResult::kNoCup;
        golds += result.m_cup == cLocationResult::kGold;
    }
    std::vector<int32_t> due;
    if (gold >= GoldsForAward(locations))
        due.push_back(kAwardTenGold);
    if (cups == locations) {
        due.push_back(kAwardAllComplete);
        if (golds == locations)
            due.push_back(kAwardAllGold);
    }
    return due;
}

std::vector<int32_t> cGameProfile::AddCompletionAwards(int32_t locations) {
    std::vector<int32_t> added;
    for (int32_t id : DueCompletionAwards(locations)) {
        // AddAward reports only the id it was given, so award 11 arriving with it is noticed by
        // comparing before and after. With nine other awards held and 9 and 10 newly due, 9
        // becomes the tenth and the answer is 9, 11, 10.
        const bool hadAllCups = HasAward(kAwardAllCups);
        if (!AddAward(id))
            continue;
        added.push_back(id);
        if (!hadAllCups && HasAward(kAwardAllCups) && id != kAwardAllCups)
            added.push_back(kAwardAllCups);
    }
    return added;
}

bool cGameProfile::HasAward(int32_t id) const { return std::find(m_awards.begin(), m_awards.end(), id) != m_awards.end(); }
