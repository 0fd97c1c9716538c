/*
 * Holds a resource's raw bytes in memory from its load until its unload.
 */
#include "engine/resources/DataResource.h"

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
