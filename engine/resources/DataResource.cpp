#include "engine/resources/DataResource.h"

cResource* cDataResource::Create(const std::string& name, const cResourceSource& source) {
    return new cDataResource(name, source);
}

bool cDataResource::Load() {
    if (!GetSource().ReadTo(m_data))
        return false;
    m_data.Seek(0, cStream::kBegin);
    return true;
}

bool cDataResource::Unload() {
    cMemoryStream empty;
    m_data.Swap(empty);
    return true;
}

void cDataResource::Register() { ResourceRegistry<cDataResource>::Register(this); }

void cDataResource::Unregister() { ResourceRegistry<cDataResource>::Unregister(this); }
