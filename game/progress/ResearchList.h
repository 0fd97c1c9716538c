#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"

class cXmlNode;

// One research the player buys level by level with research points. Its name
// is also its key in the profile's research states and, in requirement
// texts, the part before "#" (group items) or "_" (spec buildings).
struct cResearchItem {
    int32_t m_opensAfter = 0; // location number from which a group item unlocks; 0 for spec buildings
    std::string m_name;
    std::array<int32_t, 3> m_costs{}; // research points of levels 1, 2 and 3

    bool operator==(const cResearchItem&) const = default;
};

// The catalogue of researches: the group items in groups that open one
// after another, and the spec buildings. Read from three XML documents:
//
//   "upgrade_buttons": root children; a "group" element is a group whose
//     children (any name) are items {name, opens_after}; any other element
//     is a spec building {name}.
//   "building_config": "researches" elements whose children {building,
//     money_time} price the items: "item#N" sets level N of a group item,
//     "spec_N" (split at the first "_") level N of a spec building.
//   "spec_buildings": root children {name, value}: a text per spec building.
class cResearchCatalogue {
public:
    // Null roots read as empty documents.
    void Read(const cXmlNode* buttons, const cXmlNode* buildingConfig, const cXmlNode* specBuildings);

    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    // Emptied, then the names of that group's items in order; a group index
    // outside the list gives an empty list.
    void GetGroupNames(int group, std::vector<std::string>& names) const;
    // Every group's item names (groups in order), then the spec buildings'.
    void GetAllNames(std::vector<std::string>& names) const;
    void GetSpecBuildingNames(std::vector<std::string>& names) const;
    // Every spec building's name, then the group items whose opens_after is
    // at most location.
    void GetUnlockedNames(std::vector<std::string>& names, int location) const;
    // The research-point price of level index + 1 (index 0..2) of the first
    // group item of that name, else of the first spec building, else 0.
    int32_t GetCost(const std::string& name, int index) const;
    // Whether some group item or spec building has the name.
    bool HasName(const std::string& name) const;
    bool IsSpecBuilding(const std::string& name) const;
    // The text "spec_buildings" gives the name; "" when it gives none.
    std::string GetSpecValue(const std::string& name) const;

    const std::vector<std::vector<cResearchItem>>& GetGroups() const { return m_groups; }
    const std::vector<cResearchItem>& GetSpecBuildings() const { return m_specBuildings; }
    const std::map<std::string, std::string>& GetSpecValues() const { return m_specValues; }

private:
    void ReadButtons(const cXmlNode* root);
    void ReadCosts(const cXmlNode* root);
    void ReadSpecBuildings(const cXmlNode* root);
    const cResearchItem* FindGroupItem(const std::string& name) const;
    const cResearchItem* FindSpecBuilding(const std::string& name) const;

    std::vector<std::vector<cResearchItem>> m_groups;
    std::vector<cResearchItem> m_specBuildings;
    std::map<std::string, std::string> m_specValues;
};

// The game's research catalogue, read from the resources "upgrade_buttons",
// "building_config" and "spec_buildings" when first used and only read
// afterwards. It may be first used on the loading thread or on the main
// thread: creation is locked, so both get the one list.
class cResearchList : public Singletone<cResearchList>, public cResearchCatalogue {
public:
    static constexpr const char* kButtonsResource = "upgrade_buttons";
    static constexpr const char* kBuildingConfigResource = "building_config";
    static constexpr const char* kSpecBuildingsResource = "spec_buildings";

    static cResearchList* Instance();

private:
    friend class Singletone<cResearchList>;
    cResearchList();
};
