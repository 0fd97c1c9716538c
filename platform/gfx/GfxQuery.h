#pragma once
#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxTypes.h"

// An event query: Issue(GFXISSUE_END) marks the commands so far; GetData
// answers GFX_FALSE until the GPU has finished them. Drawing thread only.
class cGfxQuery : public cGfxResource {
public:
    ~cGfxQuery() override;
    GfxResult Issue(uint32_t flags);
    GfxResult GetData(void* data, uint32_t size, uint32_t flags);
    // Sleeps in the driver until the query completes or the time runs out
    // (GFX_FALSE), sending what is queued first. A loop of polls would keep
    // a core busy that a software rasteriser needs.
    GfxResult Wait(uint64_t nanoseconds);

private:
    friend class cGfxDevice;
    explicit cGfxQuery(std::shared_ptr<GfxDeviceLink> link) : cGfxResource(std::move(link), kQuery) {}
    void* m_sync = nullptr;
};
