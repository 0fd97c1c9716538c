#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/profile/Profile.h"
#include "game/progress/ProgressBlock.h"

class cGameForm;
class cResearchCatalogue;

// The player's progress: what survives between levels and runs (the saved
// block of sProgressBlock) plus the working values of the level being
// played. The profile manager makes one per player through
// CreateGameProfile; the active one is cGameProfile::s_current, whose fields
// the level, the interface and the shell read and change directly.
// Main thread only.
class cGameProfile : public cProfile, public sProgressBlock {
public:
    // The active progress profile, or null.
    static cGameProfile* s_current;

    cGameProfile();
    ~cGameProfile() override;

    // The progress block, the last part of the profile record. Write refuses
    // (so the file on disk stays) after the profile's file failed to read.
    bool Write(cStream& stream) override;
    // Reads the block; a block that does not read changes nothing and is
    // logged once (the version is not used).
    bool Read(cStream& stream, int32_t dataVersion) override;
    // cProfile::Load; when the progress block was refused, the file is kept
    // aside under the first free "<file>.bad" name (".bad.2", ...).
    bool Load() override;
    // Becomes s_current, gives every research of the list that the states
    // lack the locked state, unlocks what the results allow, clamps the
    // research group, and sets the cursor options.
    void OnActivate() override;
    // Loads the file first when the block was never read; then shows the
    // form's child "logo" and sets its property "logo" to m_logo.
    void ShowLogo(cGameForm* form) override;

    // The saved fields to their start values (see sProgressBlock); the
    // figure, logo, people, characters, bonuses and totals stay.
    void Reset();

    // Unlocks (-1 -> 0) the researches the highest location with a cup
    // allows: every spec building and the group items opening at or before it.
    void UnlockResearches();
    // -1 -> 0 for a name of the research list; other names are ignored.
    void UnlockResearch(const std::string& name);
    // The stored state; 3 (complete) for a name the profile does not hold.
    int32_t GetResearchState(const std::string& name) const;
    bool IsResearchDone(const std::string& name) const;
    bool AreResearchesDone(const std::vector<std::string>& names) const;
    // m_researchGroup within the research list's groups (0 when there are none).
    int GetResearchGroup() const;

    // The largest N of "location" N results with a cup; keys that are not
    // "location" and a number 1..kMaxLocation are ignored. 0 when none.
    static int GetHighestLocation(const std::map<std::string, cLocationResult>& results);
    // "location" + min(highest + 1, 40).
    std::string GetNextLocationName() const;
    // The result of "location" + number, created as {0, 0} when missing.
    cLocationResult& LocationResult(int number);

    // Counts a placed building toward the awards balance of its kind (or of
    // the kind's name up to its last "_"); the award id it completes, else 0.
    int32_t CountBuilding(const std::string& kind);
    // Counts a rescued tourist; 4 when this one completes the balance's
    // "saved_tourists" count and award 4 is new, else 0.
    int32_t AddSavedTourist();
    // Appends a new award id (and award 11 with the tenth); false when the
    // id was there already.
    bool AddAward(int32_t id);
    bool HasAward(int32_t id) const;
    // The awards the results earn in a game of that many locations, in this
    // order: 2 when half of them (rounded up) hold gold; 9 when every
    // location numbered 1 to that count has a cup; 10 when those cups are
    // all gold. Held awards are answered too; none for a game without
    // locations.
    std::vector<int32_t> DueCompletionAwards(int32_t locations) const;
    // Adds the due completion awards; answers the ids that were new, in
    // order (award 11 too when it came with the tenth).
    std::vector<int32_t> AddCompletionAwards(int32_t locations);
    // The golds award 2 asks in a game of that many locations.
    static int32_t GoldsForAward(int32_t locations);
    // How many locations the game has: the entries of "levels_desc".
    static int32_t CountGameLocations();

    // The award count that brings the last award with it.
    static constexpr int32_t kAwardsForAllCups = 10;
    static constexpr int kMaxLocation = 40;
    static constexpr int kMaxLocationNumber = 9999;

    // Working values of the level being played (not saved).
    bool m_loaded = false;
    int32_t m_people = 0;
    int32_t m_maxPeople = 0;
    int32_t m_totalTourists = 0;
    int32_t m_totalIncome = 0;
    std::string m_completedLevel;
    int32_t m_money = 0;
    int32_t m_materials = 0;
    int32_t m_workers = 0;
    int32_t m_busyWorkers = 0;
    int32_t m_firstCompletedLocation = 0;

private:
    void SetCursorOptions();
    void FillResearchStates(const cResearchCatalogue& list);

    // The block of the profile's file was refused: the file is not to be saved over.
    bool m_blockRefused = false;
};

// The profile factory the game gives the profile manager: a new progress
// profile with an empty name.
std::unique_ptr<cProfile> CreateGameProfile();

// A requirement: "item#N" holds when the current profile has the item at
// level N or more; "spec_N" (split at the last "_") likewise when "spec" is
// a spec building of the research list; any other text names a blueprint or
// route and holds when the profile has bought it or does not hold it at
// all. Without a current profile every requirement holds.
bool IsResearched(const std::string& requirement);
