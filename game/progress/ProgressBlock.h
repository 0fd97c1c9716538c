#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cStream;

// The result of one location: the best cup reached and the tourists of the
// level when that cup was set.
struct cLocationResult {
    static constexpr int32_t kNoCup = 0;
    static constexpr int32_t kPassed = 1;
    static constexpr int32_t kBronze = 2;
    static constexpr int32_t kSilver = 3;
    static constexpr int32_t kGold = 4;

    int32_t m_cup = kNoCup;
    int32_t m_tourists = 0;

    bool operator==(const cLocationResult&) const = default;
};

// One goal of the level being played, keyed by its task name.
struct cGoalTask {
    std::string m_text;
    bool m_done = false;
    int32_t m_current = 0;
    int32_t m_need = 0;
    int32_t m_value = 0;
    std::string m_extra;

    bool operator==(const cGoalTask&) const = default;
};

// What a player's ".profile" file keeps of the game's progress, in the order
// the progress block stores it (24 items, no header or count of its own;
// the block is the last part of the profile record). Maps are ordered by
// byte-wise key; every container starts empty.
//
// Research states: -1 locked, 0 available, 1..3 levels bought.
struct sProgressBlock {
    static constexpr int32_t kResearchLocked = -1;
    static constexpr int32_t kResearchAvailable = 0;
    static constexpr int32_t kResearchComplete = 3;
    static constexpr int32_t kMaxLogo = 99;

    float m_levelTime = 0.0f;                                         // 1
    float m_incomeTimer = 0.0f;                                       // 2
    int32_t m_spareValue = 0;                                         // 3
    int32_t m_wealth = 0;                                             // 4: map money
    std::map<std::string, cLocationResult> m_locationResults;         // 5: "location" + N
    std::map<std::string, bool> m_blueprints;                         // 6
    bool m_researchRunning = false;                                   // 7
    std::string m_researchName;                                       // 8
    float m_researchElapsed = 0.0f;                                   // 9
    bool m_male = true;                                               // 10
    int32_t m_logo = 0;                                               // 11
    std::vector<std::string> m_appliedBonuses;                        // 12
    std::map<std::string, cGoalTask> m_tasks;                         // 13
    std::map<std::string, std::string> m_questProgress;               // 14
    std::vector<std::string> m_activeQuests;                          // 15
    std::map<std::string, std::vector<std::string>> m_characterQuests; // 16
    std::vector<std::string> m_enabledCharacters;                     // 17
    int32_t m_researchPoints = 0;                                     // 18
    std::map<std::string, std::string> m_questStartup;                // 19
    std::map<std::string, int32_t> m_researchLevels;                  // 20
    int32_t m_researchGroup = 0;                                      // 21
    std::map<std::string, int32_t> m_awardCounters;                   // 22
    int32_t m_savedTourists = 0;                                      // 23
    std::vector<int32_t> m_awards;                                    // 24: ids 1..11, in order of receipt

    bool operator==(const sProgressBlock&) const = default;
};

// Writes the 24 items; false when a write fell short. What the reader would
// refuse is written as the nearest value it takes (a time that is not a
// finite non-negative number as 0, cups, states and the logo clamped, award
// ids outside 1..11 and repeats left out), so a save always reads back.
bool WriteProgressBlock(cStream& stream, const sProgressBlock& block);

// Reads the 24 items into block. Every count and length is checked against
// the bytes that remain before anything is allocated, and the values are
// checked: cups 0..4, research states -1..3, award ids 1..11 without
// repeats, the three times finite and not negative, logo 0..99; the block
// must end where the stream ends. On any failure block is left as it was
// and error names the item that failed (nothing is logged here: the caller
// knows which file it was).
bool ReadProgressBlock(cStream& stream, sProgressBlock& block, std::string& error);
