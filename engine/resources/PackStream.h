#pragma once
#include "engine/core/SharedPtr.h"
#include "engine/core/WindowStream.h"

// The bytes of one pack entry: a window over the pack file, read at its
// offset without moving the file's position. Every read takes the resource
// manager's lock. The window keeps the pack file open for as long as
// anything still holds the entry's stream.
class cPackStream : public cWindowStream {
public:
    cPackStream(const cSharedPtr<cStream>& pack, uint32_t offset, uint32_t size);
    uint32_t Read(void* buffer, uint32_t count) override;

private:
    cSharedPtr<cStream> m_pack;
};
