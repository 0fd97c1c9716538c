// Game data XML from outside, read as each of the research list's three
// documents, as the awards balance and as a location: nothing faults, and
// the name lists agree with one another.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "fuzz/FuzzSupport.h"
#include "game/progress/Awards.h"
#include "game/progress/LocationDesc.h"
#include "game/progress/ResearchList.h"

namespace {

// The count works as a partition check: spec buildings plus the names of every group must add up
// to the full list, so a name lost or listed twice shows as a different total.
void CheckResearchCatalogue(const cResearchCatalogue& list) {
    std::vector<std::string> all, specs, unlocked, group;
    list.GetAllNames(all);
    list.GetSpecBuildingNames(specs);
    size_t items = specs.size();
    // Runs one index past each end, so whatever -1 and the group count return is counted in the
    // total too.
    for (int g = -1; g <= list.GetGroupCount(); ++g) {
        list.GetGroupNames(g, group);
        items += group.size();
    }
    FuzzRequire(items == all.size());
    for (int location : {-1, 0, 1, 40, 1000000}) {
        list.GetUnlockedNames(unlocked, location);
        FuzzRequire(unlocked.size() >= specs.size() && unlocked.size() <= all.size());
    }
    for (const std::string& name : all) {
        FuzzRequire(list.HasName(name));
        // Only -1 and 3 reach GetCost, which must return 0 there; 0 to 2 pass without a call.
        for (int index = -1; index <= 3; ++index)
            FuzzRequire(index >= 0 && index <= 2 ? true : list.GetCost(name, index) == 0);
        (void)list.GetSpecValue(name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cMemoryStream input(data, static_cast<uint32_t>(size));
    cXmlDocument document(input);
    const cXmlNode* root = &document.GetRoot();

    cResearchCatalogue list;
    // One root stands in for all three documents.
    list.Read(root, root, root);
    CheckResearchCatalogue(list);

    for (const auto& [type, entry] : cAwardsBalance::ReadEntries(root)) {
        const int32_t id = AwardNameToId(entry.m_award);
        // Ids are one-based and names zero-based: id 3 is compared with AwardIdToName(2). Id 0
        // passes without a lookup, which would otherwise ask for -1.
        FuzzRequire(id >= 0 && id <= kAwardCount);
        FuzzRequire(id == 0 || AwardIdToName(id - 1) == entry.m_award);
    }

    cLocationDesc location;
    location.ReadFrom(root, root->GetFirstChild());
    return 0;
}
