/*
 * Fills a location's description from two XML documents: the location's own resource and its entry
 * in the shared levels document. Load finds both and hands their elements to ReadFrom, which
 * copies the values out. A missing element or attribute gives a default instead of a failure, so
 * Load returns false only when the location's own resource is missing.
 */
#include "game/progress/LocationDesc.h"

#include "engine/core/XmlNode.h"
#include "game/progress/ProgressXml.h"

namespace {

constexpr const char* kCupMoney[] = {"none_money", "bronze_money", "silver_money", "gold_money"};
constexpr const char* kCupPoints[] = {"common", "bronze", "silver", "gold"};

// A number of the element's attribute, or the fallback when the element or
// the attribute is missing.
int32_t LocationNumber(const cXmlNode* element, const char* name, int32_t fallback) {
    const cXmlNode* attribute = element ? element->FindAttribute(name) : nullptr;
    return attribute ? cXmlNode::ParseInt(attribute->m_value) : fallback;
}

} // namespace

bool cLocationDesc::Load(const std::string& name) {
    m_xml.SetByName(name);
    m_income.fill(0);
    m_researchPoints.fill(0);
    if (!m_xml)
        return false;
    const cProgressXml levelsDesc(kLevelsDescResource);
    // The entry points into the document that levelsDesc holds, so levelsDesc has to live until
    // ReadFrom returns. For "location3" the path is locations_desc\location3; without such an
    // entry the research points read as 0.
    const cXmlNode* entry = levelsDesc.Root() ? levelsDesc.Root()->FindChild("locations_desc\\" + name) : nullptr;
    ReadFrom(&m_xml->GetDocument().GetRoot(), entry);
    return true;
}

void cLocationDesc::ReadFrom(const cXmlNode* location, const cXmlNode* levelsDescEntry) {
    const cXmlNode* settings = location ? location->FindChild("settings") : nullptr;
    const cXmlNode* availability = location ? location->FindChild("availability") : nullptr;
    // The attribute tables have no row for result 0, hence the shift by one: cup 1 takes
    // none_money and common, cup 2 takes bronze_money and bronze. Index 0 is not written here.
    for (int cup = 1; cup <= 4; ++cup) {
        m_income[cup] = LocationNumber(settings, kCupMoney[cup - 1], 0);
        m_researchPoints[cup] = LocationNumber(levelsDescEntry, kCupPoints[cup - 1], 0);
    }
    m_island = LocationNumber(availability, "island", 0);
    m_money = LocationNumber(availability, "money", 0);
    m_tourists = LocationNumber(availability, "tourist", 0);
    m_needIncome = LocationNumber(availability, "income", 0);
    m_level = LocationNumber(availability, "level", kNone);
    m_quest = LocationNumber(availability, "quest", kNone);
    // A description read again (a level restarted, a profile switched)
    // offers the kinds of this read only.
    m_buildingTypes.clear();
    const cXmlNode* types = location ? location->FindChild("available_building_types") : nullptr;
    for (const cXmlNode* type = types ? types->GetFirstChild() : nullptr; type; type = type->GetNext())
        m_buildingTypes.push_back(ProgressAttribute(type, "name"));
}
