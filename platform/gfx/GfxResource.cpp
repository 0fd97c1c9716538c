/*
 * Keeps GL deletion on the drawing thread while resources may die on another one: a destructor
 * only records its GL names or sync object in the link's pending list, under the mutex, and raises
 * hasPending. A null device in the link means the device is gone and nothing is queued. Queries
 * wrap a GL fence that Issue creates and that Wait or GetData deletes once it has finished,
 * leaving m_sync null.
 */
#include "platform/gfx/GfxResource.h"

#include "platform/gfx/GfxFormat.h"
#include "platform/gfx/GfxGlState.h"
#include "platform/gfx/GfxQuery.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxVertexDeclaration.h"

cGfxResource::cGfxResource(std::shared_ptr<GfxDeviceLink> link, Kind kind) : m_link(std::move(link)), m_kind(kind) {}

cGfxResource::~cGfxResource() {
    if (!m_link || (m_glName == 0 && m_glAux == 0))
        return;
    std::lock_guard<std::mutex> lock(m_link->mutex);
    if (!m_link->device)
        return;
    m_link->pending.push_back({m_kind, m_glName, m_glAux, nullptr, m_glBytes});
    m_link->hasPending.store(true, std::memory_order_release);
}

void cGfxResource::QueueSyncDelete(void* sync) {
    if (!sync || !m_link)
        return;
    std::lock_guard<std::mutex> lock(m_link->mutex);
    if (!m_link->device)
        return;
    m_link->pending.push_back({kQuery, 0, 0, sync, 0});
    m_link->hasPending.store(true, std::memory_order_release);
}

void cGfxResource::DrawGatheredBeforeChange() {
    if (!m_link || !IsMainThread())
        return;
    cGfxDevice* device = nullptr;
    {
        // The mutex is released before DrawGathered runs, which leaves the drawing code free to
        // lock it; one thread cannot take a std::mutex twice.
        std::lock_guard<std::mutex> lock(m_link->mutex);
        device = m_link->device;
    }
    // Only the drawing thread destroys the device, and this is it.
    if (device)
        device->DrawGathered();
}

bool cGfxResource::ReadBackFromDevice(std::vector<uint8_t>& level) {
    if (m_kind != kTexture || !m_link || m_glName == 0 || !IsMainThread())
        return false;
    std::lock_guard<std::mutex> lock(m_link->mutex);
    return m_link->device && m_link->device->ReadBackTexture(*static_cast<cGfxTexture*>(this), level);
}

cGfxVertexDeclaration::cGfxVertexDeclaration(std::shared_ptr<GfxDeviceLink> link,
                                             std::vector<GfxVertexElement> elements)
    : cGfxResource(std::move(link), kDeclaration), m_elements(std::move(elements)) {
    // The stride is the furthest end of any element, so they need not be sorted: three floats at 0
    // and a packed colour at 12 give 16.
    for (const GfxVertexElement& e : m_elements)
        m_stride = std::max(m_stride, static_cast<uint32_t>(e.offset) + GfxDeclTypeSize(e.type));
}

cGfxQuery::~cGfxQuery() { QueueSyncDelete(m_sync); }

GfxResult cGfxQuery::Issue(uint32_t flags) {
    ASSERT_MAIN_THREAD();
    if (!(flags & GFXISSUE_END))
        return GFX_OK;
    if (m_sync)
        glDeleteSync(static_cast<GLsync>(m_sync));
    m_sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return GFX_OK;
}

GfxResult cGfxQuery::Wait(uint64_t nanoseconds) {
    ASSERT_MAIN_THREAD();
    if (!m_sync)
        return GFX_OK;
    // Any result but a timeout ends the query, a failed wait included, so a caller's loop does not
    // go on for ever.
    if (glClientWaitSync(static_cast<GLsync>(m_sync), GL_SYNC_FLUSH_COMMANDS_BIT, nanoseconds) == GL_TIMEOUT_EXPIRED)
        return GFX_FALSE;
    glDeleteSync(static_cast<GLsync>(m_sync));
    m_sync = nullptr;
    return GFX_OK;
}

GfxResult cGfxQuery::GetData(void* data, uint32_t size, uint32_t flags) {
    ASSERT_MAIN_THREAD();
    if (data && size >= sizeof(int32_t))
        *static_cast<int32_t*>(data) = 1;
    if (!m_sync)
        return GFX_OK;
    // A timeout of 0 makes this a poll. The answer was preset to 1 and goes back to 0 only while
    // the fence is pending.
    GLenum r = glClientWaitSync(static_cast<GLsync>(m_sync), (flags & GFXGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    if (r == GL_TIMEOUT_EXPIRED) {
        if (data && size >= sizeof(int32_t))
            *static_cast<int32_t*>(data) = 0;
        return GFX_FALSE;
    }
    glDeleteSync(static_cast<GLsync>(m_sync));
    m_sync = nullptr;
    return GFX_OK;
}
