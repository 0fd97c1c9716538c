/*
 * Builds the catalogue of researches from three XML documents and answers look-ups by name. The
 * buttons document creates the items, after which the building config can only price items that
 * already exist; the texts of the spec buildings are kept in a map of their own. Look-ups scan the
 * lists in document order, group items before spec buildings where both are searched for one name.
 * cResearchList loads the catalogue once, in its constructor, and shares it through Instance.
 */
#include "game/progress/ResearchList.h"

#include <mutex>

#include "engine/core/XmlNode.h"
#include "game/progress/ProgressXml.h"

namespace {

// Held only while Instance may have to create the list; look-ups do not take it.
std::mutex g_researchListCreation;

cResearchItem MakeResearchItem(const cXmlNode* element, bool withOpening) {
    cResearchItem item;
    item.m_name = ProgressAttribute(element, "name");
    if (withOpening)
        item.m_opensAfter = ProgressIntAttribute(element, "opens_after");
    return item;
}

// Level (1..3) of every item of that name costs cost; other levels are ignored.
void SetResearchLevelCost(std::vector<cResearchItem>& items, const std::string& name, int level, int32_t cost) {
    // Text without a number parses as 0 and is dropped here, which also keeps the array index
    // within 0..2. Level 2 is stored in m_costs[1].
    if (level < 1 || level > 3)
        return;
    for (cResearchItem& item : items)
        if (item.m_name == name)
            item.m_costs[level - 1] = cost;
}

} // namespace

void cResearchCatalogue::Read(const cXmlNode* buttons, const cXmlNode* buildingConfig, const cXmlNode* specBuildings) {
    // Emptied first so that a second Read replaces the catalogue instead of adding to it.
    // ReadButtons must run before ReadCosts, which looks up the items it prices.
    m_groups.clear();
    m_specBuildings.clear();
    m_specValues.clear();
    ReadButtons(buttons);
    ReadCosts(buildingConfig);
    ReadSpecBuildings(specBuildings);
}

void cResearchCatalogue::ReadButtons(const cXmlNode* root) {
    for (const cXmlNode* child = root ? root->GetFirstChild() : nullptr; child; child = child->GetNext()) {
        if (child->m_name != "group") {
            m_specBuildings.push_back(MakeResearchItem(child, false));
            continue;
        }
        // The reference stays valid because nothing is appended to m_groups until this group is
        // filled. A group without children is kept as an empty one, so it still counts as a group
        // index.
        std::vector<cResearchItem>& group = m_groups.emplace_back();
        for (const cXmlNode* item = child->GetFirstChild(); item; item = item->GetNext())
            group.push_back(MakeResearchItem(item, true));
    }
}

// Group items are priced as "item#N", spec buildings as "spec_N"; the
// building config names other researches too (blueprints, routes), which
// are not priced here.
void cResearchCatalogue::ReadCosts(const cXmlNode* root) {
    for (const cXmlNode* section = root ? root->GetFirstChild() : nullptr; section; section = section->GetNext()) {
        if (section->m_name != "researches")
            continue;
        for (const cXmlNode* research = section->GetFirstChild(); research; research = research->GetNext()) {
            const std::string building = ProgressAttribute(research, "building");
            const int32_t cost = ProgressIntAttribute(research, "money_time");
            const size_t hash = building.find('#');
            // "#" is tested before "_" because a group item's name may itself contain "_":
            // "big_house#2" is level 2 of "big_house". The continue keeps such an entry from being
            // tried as a spec building when its name is unknown.
            if (hash != std::string::npos) {
                const std::string name = building.substr(0, hash);
                // FindGroupItem only tells whether the name exists. The price then goes to every
                // group, so an item listed in two groups costs the same in both.
                if (FindGroupItem(name))
                    for (std::vector<cResearchItem>& group : m_groups)
                        SetResearchLevelCost(group, name, cXmlNode::ParseInt(building.substr(hash + 1)), cost);
                continue;
            }
            const size_t split = building.find('_');
            // Without "_" split is npos and name is the whole text, so the test below must come
            // before split + 1 is used. "tower_2" gives "tower" and level 2.
            const std::string name = building.substr(0, split);
            if (split != std::string::npos && FindSpecBuilding(name))
                SetResearchLevelCost(m_specBuildings, name, cXmlNode::ParseInt(building.substr(split + 1)), cost);
        }
    }
}

void cResearchCatalogue::ReadSpecBuildings(const cXmlNode* root) {
    // When a name is repeated, the later value replaces the earlier one.
    for (const cXmlNode* child = root ? root->GetFirstChild() : nullptr; child; child = child->GetNext())
        m_specValues[ProgressAttribute(child, "name")] = ProgressAttribute(child, "value");
}

// The result points into m_groups and is valid only until the next Read.
const cResearchItem* cResearchCatalogue::FindGroupItem(const std::string& name) const {
    for (const std::vector<cResearchItem>& group : m_groups)
        for (const cResearchItem& item : group)
            if (item.m_name == name)
                return &item;
    return nullptr;
}

const cResearchItem* cResearchCatalogue::FindSpecBuilding(const std::string& name) const {
    for (const cResearchItem& item : m_specBuildings)
        if (item.m_name == name)
            return &item;
    return nullptr;
}

void cResearchCatalogue::GetGroupNames(int group, std::vector<std::string>& names) const {
    names.clear();
    if (group < 0 || group >= GetGroupCount())
        return;
    for (const cResearchItem& item : m_groups[group])
        names.push_back(item.m_name);
}

void cResearchCatalogue::GetAllNames(std::vector<std::string>& names) const {
    names.clear();
    for (const std::vector<cResearchItem>& group : m_groups)
        for (const cResearchItem& item : group)
            names.push_back(item.m_name);
    for (const cResearchItem& item : m_specBuildings)
        names.push_back(item.m_name);
}

void cResearchCatalogue::GetSpecBuildingNames(std::vector<std::string>& names) const {
    names.clear();
    for (const cResearchItem& item : m_specBuildings)
        names.push_back(item.m_name);
}

void cResearchCatalogue::GetUnlockedNames(std::vector<std::string>& names, int location) const {
    // This call empties names first, so the group items have to be appended after it. An item with
    // opens_after 3 is listed for location 3 but not for location 2.
    GetSpecBuildingNames(names);
    for (const std::vector<cResearchItem>& group : m_groups)
        for (const cResearchItem& item : group)
            if (item.m_opensAfter <= location)
                names.push_back(item.m_name);
}

int32_t cResearchCatalogue::GetCost(const std::string& name, int index) const {
    // The result 0 stands for a bad index, an unknown name and a level that was never priced
    // alike; callers that must tell them apart can ask HasName.
    if (index < 0 || index > 2)
        return 0;
    const cResearchItem* item = FindGroupItem(name);
    if (!item)
        item = FindSpecBuilding(name);
    return item ? item->m_costs[index] : 0;
}

bool cResearchCatalogue::HasName(const std::string& name) const { return FindGroupItem(name) || FindSpecBuilding(name); }

bool cResearchCatalogue::IsSpecBuilding(const std::string& name) const { return FindSpecBuilding(name) != nullptr; }

std::string cResearchCatalogue::GetSpecValue(const std::string& name) const {
    const auto it = m_specValues.find(name);
    return it == m_specValues.end() ? std::string() : it->second;
}

cResearchList* cResearchList::Instance() {
    // Once the list exists, callers return here without locking. A thread that finds none waits
    // for the lock, and the creation inside it runs for one thread at a time.
    if (cResearchList* existing = InstanceIfCreated())
        return existing;
    std::lock_guard<std::mutex> guard(g_researchListCreation);
    return Singletone<cResearchList>::Instance();
}

cResearchList::cResearchList() {
    // The three documents stay held until Read returns. The catalogue copies their texts and
    // numbers, so it does not need them afterwards. A missing document gives a null root and
    // leaves its part of the catalogue empty.
    const cProgressXml buttons(kButtonsResource);
    const cProgressXml config(kBuildingConfigResource);
    const cProgressXml specBuildings(kSpecBuildingsResource);
    Read(buttons.Root(), config.Root(), specBuildings.Root());
}
