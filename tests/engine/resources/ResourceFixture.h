#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "tests/engine/resources/ProbeResource.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceFile.h"
#include "engine/resources/ResourceManager.h"
#include "engine/core/Singleton.h"
#include "tests/support/TestSupport.h"

// A probe type that must always be stored in packs (found through the probes' names).
class cStoredProbeResource : public cResourceType<cStoredProbeResource, cProbeResource> {
public:
    static constexpr const char* kTypeName = "stored_probe";
    using cResourceType::cResourceType;
    bool CanCompress() const override { return false; }
};

// A game folder of its own as the current directory, a fresh resource
// manager with the probe types registered, and every singleton gone after.
class ResourceFixture : public testing::Test {
protected:
    ResourceFixture() : m_cwd(m_dir.Path()) { RegisterTypes(); }
    ~ResourceFixture() override { SingletoneBase::DestroyAll(); }

    static void RegisterTypes() {
        cResourceManager* manager = cResourceManager::Instance();
        cProbeResource::RegisterWith(manager);
        manager->RegisterType<cStoredProbeResource>({"stored"});
    }
    // Starts over as a new run of the program would: no resources, no files.
    static void Restart() {
        SingletoneBase::DestroyAll();
        RegisterTypes();
    }

    // Writes a file below the game folder, making its folders.
    void Put(const std::string& relative, const std::string& bytes) {
        const std::string path = m_dir / relative;
        test::MakeDirs(path.substr(0, path.rfind('/')));
        test::WriteFile(path, bytes);
    }
    std::string Path(const std::string& relative) const { return m_dir / relative; }

    static cResourceManager* Manager() { return cResourceManager::Instance(); }

    // The bytes a resource reads from its source.
    static std::string BytesOf(const cResource* resource) {
        cMemoryStream m;
        if (!resource->GetSource().ReadTo(m))
            return "<unreadable>";
        return std::string(reinterpret_cast<const char*>(m.GetData()), m.Size());
    }

    struct Seen {
        std::string type;
        std::string bytes;
        bool operator==(const Seen&) const = default;
    };
    // name -> type and bytes of every resource the file opened under path holds.
    static std::map<std::string, Seen> Contents(const std::string& path) {
        std::map<std::string, Seen> out;
        const cResourceFile* file = Manager()->GetResourceFile(path);
        if (!file)
            return out;
        for (const cResource* r : file->GetResources())
            out[r->GetName() + ":" + r->GetTypeName()] = Seen{r->GetTypeName(), BytesOf(r)};
        return out;
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd;
};
