#pragma once
#include <map>
#include <string>

#include "game/level/BuildingKind.h"

class cXmlNode;

// The three tables of building_config. Maps are ordered byte-wise by name.
struct sBuildingConfig {
    std::map<std::string, BuildingKind> kinds;
    // Cell-type bonus as a fraction: 0.25 for a value of 25.
    std::map<std::string, float> cellTypes;
    std::map<std::string, ResearchRecord> researches;
};

// Reads the "building", "cell_type_values" and "researches" children of
// the root into the tables. A kind read again replaces its record whole
// (the map node, and so a pointer to the record, stays); a research read
// again keeps its buildings and gains the new ones. Sizes outside 1..64
// cells become 1 x 1, negative or non-finite numbers 0; each such value is
// logged.
void ReadBuildingConfig(const cXmlNode& root, sBuildingConfig& config);
