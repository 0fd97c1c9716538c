#pragma once
#include "engine/core/MemoryStream.h"
#include "engine/resources/Resource.h"

// Raw bytes: the type of every file whose extension no type claims and of
// every resource whose type has no factory.
class cDataResource : public cResource {
public:
    static constexpr const char* kTypeName = "data";

    cDataResource(const std::string& name, const cResourceSource& source) : cResource(name, source) {}
    static cResource* Create(const std::string& name, const cResourceSource& source);

    bool Load() override;
    bool Unload() override;
    void Register() override;
    void Unregister() override;
    const char* GetTypeName() const override { return kTypeName; }

    // The loaded bytes, positioned at 0 after the load; empty when unloaded.
    cMemoryStream& GetData() { return m_data; }

private:
    cMemoryStream m_data;
};
