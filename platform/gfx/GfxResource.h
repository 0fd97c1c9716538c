#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class cGfxDevice;
struct GfxDeviceLink;

// Base of every device object. Objects may be created, filled and destroyed
// on any thread; their GL objects are made, uploaded and deleted only on the
// thread that draws. An object outliving its device keeps whatever CPU data
// it still has and simply stops talking to the device.
class cGfxResource {
public:
    virtual ~cGfxResource();
    cGfxResource(const cGfxResource&) = delete;
    cGfxResource& operator=(const cGfxResource&) = delete;

    // Bumped on every Unlock; the device uploads when it differs from what it sent.
    uint64_t GetContentVersion() const { return m_version.load(std::memory_order_acquire); }

protected:
    enum Kind : uint8_t { kBuffer, kTexture, kDeclaration, kQuery };
    cGfxResource(std::shared_ptr<GfxDeviceLink> link, Kind kind);
    void MarkChanged() { m_version.fetch_add(1, std::memory_order_acq_rel); }
    // Hands a GL sync object to the device for deletion on its thread.
    void QueueSyncDelete(void* sync);
    // A texture's level as GL holds it, read on the drawing thread; false
    // elsewhere, or when the device is gone or never received it.
    bool ReadBackFromDevice(std::vector<uint8_t>& level);
    // Before the contents change on the drawing thread: the device sends the
    // draws it has gathered, which may still read the old contents.
    void DrawGatheredBeforeChange();

private:
    friend class cGfxDevice;
    std::shared_ptr<GfxDeviceLink> m_link;
    Kind m_kind;
    std::atomic<uint64_t> m_version{1};
    // GL side, touched only on the drawing thread.
    uint32_t m_glName = 0;
    uint32_t m_glAux = 0; // framebuffer of a render target
    uint64_t m_uploadedVersion = 0;
    uint64_t m_glBytes = 0; // what the driver holds for a texture's level, while it has the name
};
