/*
 * Turns the building_config XML tree into lookup tables for kinds, cell types and researches.
 * ReadBuildingConfig hands each child of the root to the reader for its element name. A kind is
 * filled one attribute at a time: the name is matched to a typed field, and an attribute without a
 * field is kept as text, which GetInt and GetFloat parse on request. An unusable size or time does
 * not stop the reading; it is logged and replaced by a fallback.
 */
#include "game/level/BuildingConfig.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/XmlNode.h"

namespace {

// Footprints beyond this many cells a side are refused: the grid writes
// every cell of a footprint.
constexpr long kMaxKindCells = 64;

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One "%i" field: blanks, then a number in any base strtol knows; false
// when none is there or it overflows.
bool ReadSizeField(const char*& p, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an ERANGE left by an earlier call
    // would make a good number look out of range.
    errno = 0;
    out = std::strtol(p, &end, 0);
    // end stays at p when no digits were found. The cursor moves only on success.
    if (end == p || errno == ERANGE)
        return false;
    p = end;
    return true;
}

// "W, H" as "%i, %i" reads it; false unless both sides are 1..64 cells.
bool ParseKindSize(const std::string& text, int& width, int& height) {
    // Base 0 means prefixes count: "0x10, 3" gives 16 by 3, and "010, 3" gives 8 by 3. The comma
    // must directly follow the first number, so "4 ,3" is refused. Text after the second number is
    // ignored.
    const char* p = text.c_str();
    long w = 0, h = 0;
    if (!ReadSizeField(p, w) || *p != ',')
        return false;
    ++p;
    while (IsBlankChar(*p))
        ++p;
    if (!ReadSizeField(p, h))
        return false;
    if (w < 1 || w > kMaxKindCells || h < 1 || h > kMaxKindCells)
        return false;
    // The outputs are written only after both sides pass, so a refused text leaves them as they
    // were. The range check also makes the narrowing from long lossless.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Runs only for an attribute that is present, so an absent one keeps the default of its
// BuildingKind field, such as 1 for demolish_worker. A present "-5" is logged and becomes 0.
int ReadKindCount(const BuildingKind& kind, const cXmlNode& attribute) {
    const int value = cXmlNode::ParseInt(attribute.m_value);
    if (value >= 0)
        return value;
    LOG_WARN("building_config: kind \"%s\": %s \"%s\" is negative, 0 is used", kind.name.c_str(),
             attribute.m_name.c_str(), attribute.m_value.c_str());
    return 0;
}

float ReadSeconds(const std::string& owner, const cXmlNode& attribute) {
    const float value = cXmlNode::ParseFloat(attribute.m_value);
    // The finite test is needed beside the sign test, because infinity is also >= 0.
    if (std::isfinite(value) && value >= 0.0f)
        return value;
    LOG_WARN("building_config: \"%s\": %s \"%s\" is not a time, 0 is used", owner.c_str(), attribute.m_name.c_str(),
             attribute.m_value.c_str());
    return 0.0f;
}

// Any text other than "land" or "water" gives the shore type. kPadNone is never returned; it
// remains only on a kind without a pad_type attribute.
int PadTypeOf(const std::string& text) {
    if (text == "land")
        return BuildingKind::kPadLand;
    if (text == "water")
        return BuildingKind::kPadWater;
    return BuildingKind::kPadShore;
}

// The int fields read with atoi, by attribute name.
int* CountField(BuildingKind& kind, const std::string& name) {
    static const char* const kUpgradeCosts[] = {"upgrade_cost_0", "upgrade_cost_1", "upgrade_cost_2",
                                                "upgrade_cost_3"};
    if (name == "income")
        return &kind.income;
    if (name == "materials")
        return &kind.materials;
    if (name == "worker")
        return &kind.worker;
    if (name == "demolish_worker")
        return &kind.demolish_worker;
    if (name == "raiting_0")
        return &kind.raiting_0;
    for (int i = 0; i < 4; ++i)
        if (name == kUpgradeCosts[i])
            return &kind.upgrade_cost[i];
    // Null tells ReadKindAttribute to try the time fields next, then the text map.
    return nullptr;
}

float* TimeField(BuildingKind& kind, const std::string& name) {
    if (name == "building_time")
        return &kind.building_time;
    if (name == "demolish_time")
        return &kind.demolish_time;
    if (name == "periodicity_buy_time")
        return &kind.periodicity_buy_time;
    return nullptr;
}

// Names are tried from the special cases through the int and time fields to the text map. Giving
// an attribute a typed field therefore takes it out of the map, and GetInt or GetFloat then return
// their default for it.
void ReadKindAttribute(BuildingKind& kind, const cXmlNode& attribute) {
    const std::string& name = attribute.m_name;
    if (name == "name") {
        kind.name = attribute.m_value;
    } else if (name == "size") {
        if (!ParseKindSize(attribute.m_value, kind.width, kind.height)) {
            LOG_WARN("building_config: kind \"%s\": size \"%s\" is not 1..%ld cells a side, 1 x 1 is used",
                     kind.name.c_str(), attribute.m_value.c_str(), kMaxKindCells);
            // 1 x 1 is set explicitly because 0 x 0 would mean that no size was given, and the
            // footprint would come from the model.
            kind.width = kind.height = 1;
        }
    } else if (name == "pad_type") {
        kind.pad_type = PadTypeOf(attribute.m_value);
    } else if (int* count = CountField(kind, name)) {
        *count = ReadKindCount(kind, attribute);
    } else if (float* seconds = TimeField(kind, name)) {
        *seconds = ReadSeconds(kind.name, attribute);
    } else {
        kind.attributes[name] = attribute.m_value;
    }
}

void ReadKind(const cXmlNode& element, sBuildingConfig& config) {
    BuildingKind kind;
    // The name first, so the lines about the other attributes can say whose they are.
    std::string name;
    GetXmlAttribute(name, &element, "name", "");
    kind.name = name;
    for (const cXmlNode* a = element.GetFirstAttribute(); a; a = a->GetNext())
        ReadKindAttribute(kind, *a);
    // std::move is only a cast here; the members are moved by the assignment, after the key has
    // been looked up, so kind.name is still intact as the key.
    config.kinds[kind.name] = std::move(kind);
}

void ReadCellTypes(const cXmlNode& element, sBuildingConfig& config) {
    for (const cXmlNode* child = element.GetFirstChild(); child; child = child->GetNext()) {
        if (child->m_name != "cell_type_value")
            continue;
        std::string type, value;
        GetXmlAttribute(type, child, "cell_type", "");
        GetXmlAttribute(value, child, "value", "0");
        float percent = cXmlNode::ParseFloat(value);
        if (!std::isfinite(percent)) {
            LOG_WARN("building_config: cell type \"%s\": value \"%s\" is not a number, 0 is used", type.c_str(),
                     value.c_str());
            percent = 0.0f;
        }
        // The file gives percent and the table holds a fraction: "25" is stored as 0.25. A type
        // listed twice keeps its last value.
        config.cellTypes[type] = percent / 100.0f;
    }
}

void ReadResearch(const cXmlNode& element, sBuildingConfig& config) {
    std::string building;
    GetXmlAttribute(building, &element, "building", "");
    // Finds the record of an earlier element for the same building or creates an empty one. The
    // time and money fields are overwritten below, while the buildings are appended to.
    ResearchRecord& record = config.researches[building];
    // Reset first, so that an element without a time does not keep the one from an earlier read.
    record.time = 0.0f;
    if (const cXmlNode* time = element.FindAttribute("time"))
        record.time = ReadSeconds(building, *time);
    std::string text;
    GetXmlAttribute(text, &element, "money_time", "0");
    record.money_time = cXmlNode::ParseInt(text);
    GetXmlAttribute(text, &element, "money_fast", "0");
    record.money_fast = cXmlNode::ParseInt(text);
    // Tries building_0 to building_9 and skips missing or empty ones, so gaps in the numbering are
    // harmless and the list follows the numbers, not the order in the file.
    for (int n = 0; n <= 9; ++n) {
        GetXmlAttribute(text, &element, "building_" + std::to_string(n), "");
        if (!text.empty())
            record.buildings.push_back(text);
    }
}

void ReadResearches(const cXmlNode& element, sBuildingConfig& config) {
    for (const cXmlNode* child = element.GetFirstChild(); child; child = child->GetNext())
        if (child->m_name == "research")
            ReadResearch(*child, config);
}

} // namespace

// The default covers only an absent attribute; one that is present is parsed anew on each call,
// whatever its text.
int BuildingKind::GetInt(const std::string& attribute, int defaultValue) const {
    auto it = attributes.find(attribute);
    return it == attributes.end() ? defaultValue : cXmlNode::ParseInt(it->second);
}

float BuildingKind::GetFloat(const std::string& attribute, float defaultValue) const {
    auto it = attributes.find(attribute);
    return it == attributes.end() ? defaultValue : cXmlNode::ParseFloat(it->second);
}

// The tables are not cleared first, so reading a second root adds to what the first one gave.
// Children with other names are skipped.
void ReadBuildingConfig(const cXmlNode& root, sBuildingConfig& config) {
    for (const cXmlNode* child = root.GetFirstChild(); child; child = child->GetNext()) {
        if (child->m_name == "building")
            ReadKind(*child, config);
        else if (child->m_name == "cell_type_values")
            ReadCellTypes(*child, config);
        else if (child->m_name == "researches")
            ReadResearches(*child, config);
    }
}
