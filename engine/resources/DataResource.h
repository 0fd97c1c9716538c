#pragma once
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceType.h"

// Raw bytes: the type of every file whose extension no type claims and of
// every resource whose type has no factory.
class cDataResource : public cResourceType<cDataResource> {
public:
    static constexpr const char* kTypeName = "data";

    using cResourceType::cResourceType;

    bool Load() override;
    bool Unload() override;

    // The loaded bytes, positioned at 0 after the load; empty when unloaded.
    cMemoryStream& GetData() { return m_data; }

private:
    cMemoryStream m_data;
};
