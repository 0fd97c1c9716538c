#pragma once
#include <atomic>
#include <string>

#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceType.h"
#include "engine/core/XmlDocument.h"

// A resource type for tests that counts its loads and unloads and notices a
// load of a loaded resource or an unload of an unloaded one.
class cProbeResource : public cResourceType<cProbeResource> {
public:
    static constexpr const char* kTypeName = "probe";

    using cResourceType::cResourceType;

    static void RegisterWith(cResourceManager* manager) { manager->RegisterType<cProbeResource>({"probe"}); }

    bool Load() override {
        if (m_loaded.exchange(true))
            ++m_badTransitions;
        ++m_loads;
        return true;
    }
    bool Unload() override {
        if (!m_loaded.exchange(false))
            ++m_badTransitions;
        ++m_unloads;
        return true;
    }
    void LoadFromXml(const cXmlNode& element) override;

    int Loads() const { return m_loads; }
    int Unloads() const { return m_unloads; }
    int XmlLoads() const { return m_xmlLoads; }
    int BadTransitions() const { return m_badTransitions; }
    bool IsLoaded() const { return m_loaded; }

    // What the describing element said (its "value" attribute).
    std::string m_described;

private:
    std::atomic<int> m_loads{0};
    std::atomic<int> m_unloads{0};
    std::atomic<int> m_xmlLoads{0};
    std::atomic<int> m_badTransitions{0};
    std::atomic<bool> m_loaded{false};
};
