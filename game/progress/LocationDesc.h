#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/Resource.h"
#include "engine/resources/XmlResource.h"

class cXmlNode;

// One location's description: what completing it pays and earns, what opens
// it, and the building kinds its level offers. Copied by value (a copy holds
// its own reference to the location's XML resource).
//
// The location's XML resource is named like the location ("location" + N):
//   <location>
//     <settings none_money="" bronze_money="" silver_money="" gold_money=""/>
//     <availability island="" money="" tourist="" income="" level="" quest=""/>
//     <available_building_types><building name="hotel_button_0"/>...</available_building_types>
//   </location>
// and "levels_desc" gives the research points:
//   <levels_desc><locations_desc><location1 common="" bronze="" silver="" gold=""/>...
struct cLocationDesc {
    static constexpr const char* kLevelsDescResource = "levels_desc";
    static constexpr int32_t kNone = -1;

    cResourcePtr<cXmlResource> m_xml;
    // By result: [0] none, [1] passed, [2] bronze, [3] silver, [4] gold.
    std::array<int32_t, 5> m_income{};
    std::array<int32_t, 5> m_researchPoints{};
    int32_t m_island = 0;     // N of the route "route_" N that must be bought; 0 none
    int32_t m_money = 0;      // map money needed
    int32_t m_needIncome = 0; // total income needed
    int32_t m_tourists = 0;   // total tourists needed
    int32_t m_level = kNone;  // N of the location "location" N that must have a result
    int32_t m_quest = kNone;
    std::vector<std::string> m_buildingTypes;

    // Reads the description of a location from its own XML resource and the
    // entry of "levels_desc" (the money and research points are reset
    // first). False, with the rest unchanged, when the location has no XML
    // resource.
    bool Load(const std::string& name);
    // The same from parsed documents: the location's root element and the
    // location's element of "levels_desc" (either may be null).
    void ReadFrom(const cXmlNode* location, const cXmlNode* levelsDescEntry);
};
