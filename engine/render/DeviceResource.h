#pragma once
#include <cstddef>

// An object that lets go of its device objects before a device reset and
// rebuilds them afterwards. Members of one process-wide list, called in the
// order they joined. The list is threaded through its members, so joining
// and leaving take the same short time however many objects a scene has.
class cDeviceResource {
public:
    cDeviceResource() = default;
    cDeviceResource(const cDeviceResource&) = delete;
    cDeviceResource& operator=(const cDeviceResource&) = delete;
    // Leaves the list when it is in it.
    virtual ~cDeviceResource();
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}

private:
    friend class cDeviceResourceList;
    // The neighbours on the list, read and written only under its lock.
    cDeviceResource* m_previousResource = nullptr;
    cDeviceResource* m_nextResource = nullptr;
    bool m_listed = false;
};

// Appends the object unless it is already listed (false then).
bool RegisterDeviceResource(cDeviceResource* resource);
// Removes the object (false when it was not listed).
bool UnregisterDeviceResource(cDeviceResource* resource);
bool IsDeviceResourceRegistered(const cDeviceResource* resource);
size_t GetDeviceResourceCount();
// Calls OnLostDevice, or OnResetDevice, on every listed object in list order.
// Objects may leave the list from other threads meanwhile; the list is locked.
// A callback may add objects (they are called in the same pass, as they join
// at the end) and remove any object, itself or one not called yet.
void LoseDeviceResources();
void ResetDeviceResources();
