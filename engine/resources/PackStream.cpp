/*
 * Reads one pack entry through a window on the shared pack file, holding the resource manager's
 * lock for each read.
 */
#include "engine/resources/PackStream.h"

#include "engine/core/Lock.h"
#include "engine/resources/ResourceManager.h"

cPackStream::cPackStream(const cSharedPtr<cStream>& pack, uint32_t offset, uint32_t size)
    : cWindowStream(*pack, offset, size), m_pack(pack) {}

uint32_t cPackStream::Read(void* buffer, uint32_t count) {
    cScopedLock lock(cResourceManager::Instance()->GetLock());
    return cWindowStream::Read(buffer, count);
}
