// building_config text into the catalogue's tables: whatever the text, every
// kind stands on 1..64 cells a side (or has no size) with counts and times that are not
// negative, finite bonuses and research times, and a second reading of the
// same text leaves the kinds as the first made them.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "fuzz/FuzzSupport.h"
#include "game/level/BuildingConfig.h"

namespace {

void CheckKind(const BuildingKind& kind) {
    const bool unsized = kind.width == 0 && kind.height == 0;
    FuzzRequire(unsized || (kind.width >= 1 && kind.width <= 64 && kind.height >= 1 && kind.height <= 64));
    FuzzRequire(kind.income >= 0 && kind.materials >= 0 && kind.worker >= 0 && kind.demolish_worker >= 0);
    FuzzRequire(kind.raiting_0 >= 0);
    for (int cost : kind.upgrade_cost)
        FuzzRequire(cost >= 0);
    for (float seconds : {kind.building_time, kind.demolish_time, kind.periodicity_buy_time})
        FuzzRequire(std::isfinite(seconds) && seconds >= 0.0f);
    for (const auto& [name, text] : kind.attributes) {
        FuzzRequire(name != "name" && name != "size" && name != "income" && name != "building_time");
        volatile int i = kind.GetInt(name, 0);
        volatile float f = kind.GetFloat(name, 0.0f);
        (void)i;
        (void)f;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cMemoryStream stream(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    document.Load(stream);
    sBuildingConfig config;
    ReadBuildingConfig(document.GetRoot(), config);
    for (const auto& [name, kind] : config.kinds) {
        FuzzRequire(name == kind.name);
        CheckKind(kind);
    }
    for (const auto& [name, value] : config.cellTypes)
        FuzzRequire(std::isfinite(value));
    for (const auto& [name, research] : config.researches) {
        FuzzRequire(std::isfinite(research.time) && research.time >= 0.0f);
        for (const std::string& building : research.buildings)
            FuzzRequire(!building.empty());
    }
    sBuildingConfig again = config;
    ReadBuildingConfig(document.GetRoot(), again);
    FuzzRequire(again.kinds == config.kinds);
    return 0;
}
