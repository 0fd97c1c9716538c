// A location's description from outside: the input is a file that is both
// the location's own XML resource ("location7") and "levels_desc", read as
// the game reads them (through the resources, a missing one too) and, parsed,
// with every pairing of location element and points entry. The description
// always holds one building kind per child of its list, its money and points
// are those of the attributes (0 when absent), and a missing resource leaves
// it empty.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/XmlResource.h"
#include "fuzz/FuzzSupport.h"
#include "game/progress/LocationDesc.h"

namespace {

size_t ChildCount(const cXmlNode* node) {
    size_t n = 0;
    for (const cXmlNode* child = node ? node->GetFirstChild() : nullptr; child; child = child->GetNext())
        ++n;
    return n;
}

void CheckAgainst(const cLocationDesc& desc, const cXmlNode* location) {
    FuzzRequire(desc.m_buildingTypes.size() ==
                ChildCount(location ? location->FindChild("available_building_types") : nullptr));
    FuzzRequire(desc.m_income[0] == 0 && desc.m_researchPoints[0] == 0);
    if (!location || !location->FindChild("availability")) {
        FuzzRequire(desc.m_level == cLocationDesc::kNone && desc.m_quest == cLocationDesc::kNone);
        FuzzRequire(desc.m_island == 0 && desc.m_money == 0 && desc.m_tourists == 0 && desc.m_needIncome == 0);
    }
}

cXmlResource* MakeResource(const std::string& name, const std::string& path) {
    auto* resource = new cXmlResource(name, cResourceSource(path, false));
    resource->Register();
    return resource;
}

void ThroughResources(const uint8_t* data, size_t size) {
    const std::string path = FuzzTempFolder() + "/location7.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    cXmlResource* location = MakeResource("location7", path);
    cXmlResource* levels = MakeResource(cLocationDesc::kLevelsDescResource, path);
    {
        cLocationDesc desc;
        if (desc.Load("location7")) {
            FuzzRequire(static_cast<bool>(desc.m_xml));
            CheckAgainst(desc, &desc.m_xml->GetDocument().GetRoot());
        }
        cLocationDesc missing;
        FuzzRequire(!missing.Load("location8") && missing.m_buildingTypes.empty());
    }
    levels->Unregister();
    delete levels;
    location->Unregister();
    delete location;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    QuietFuzzLog();
    cResourceManager::Instance(); // knows the "xml" type from its start
    ThroughResources(data, size);

    cMemoryStream input(data, static_cast<uint32_t>(size));
    cXmlDocument document;
    if (!document.Load(input))
        return 0;
    const cXmlNode* root = &document.GetRoot();
    const cXmlNode* points = root->FindChild("locations_desc");
    for (const cXmlNode* location : {root, static_cast<const cXmlNode*>(nullptr)}) {
        for (const cXmlNode* entry = points ? points->GetFirstChild() : nullptr;; entry = entry->GetNext()) {
            cLocationDesc desc;
            desc.ReadFrom(location, entry);
            CheckAgainst(desc, location);
            if (!entry)
                break;
        }
    }
    return 0;
}
