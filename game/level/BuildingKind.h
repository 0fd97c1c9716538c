#pragma once
#include <map>
#include <string>
#include <vector>

// The record of one building kind as building_config gives it. Every count,
// cost and time is checked when it is read: a size given is 1..64 cells a
// side (0 x 0 means none was given: the footprint then comes from the
// model), numbers are never negative and times are finite.
struct BuildingKind {
    // What ground the footprint needs; the numbers are the file's.
    static constexpr int kPadNone = 0; // no cell accepts the kind
    static constexpr int kPadLand = 1;
    static constexpr int kPadWater = 2;
    static constexpr int kPadShore = 3; // bottom row on water, the rest on land

    std::string name;
    int pad_type = kPadNone;
    int width = 0;
    int height = 0;
    int income = 0;
    int materials = 0;
    int worker = 0;
    int raiting_0 = 0;
    float building_time = 5.0f;
    float demolish_time = 5.0f;
    float periodicity_buy_time = 0.0f;
    int demolish_worker = 1;
    int upgrade_cost[4] = {0, 0, 0, 0};
    // Every attribute not named above, text as written.
    std::map<std::string, std::string> attributes;

    // The attribute as a number (atoi, atof), or the default when the kind
    // has no such attribute. The named fields are never found here.
    int GetInt(const std::string& attribute, int defaultValue) const;
    float GetFloat(const std::string& attribute, float defaultValue) const;

    bool operator==(const BuildingKind&) const = default;
};

struct ResearchRecord {
    float time = 0.0f;  // seconds the research takes
    int money_time = 0; // research points charged to start it
    int money_fast = 0; // research points charged to finish it at once
    std::vector<std::string> buildings;

    bool operator==(const ResearchRecord&) const = default;
};
