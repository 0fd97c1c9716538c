#pragma once
#include <cstddef>

// An object that lets go of its device objects before a device reset and
// rebuilds them afterwards. Members of one process-wide list, called in the
// order they joined.
class cDeviceResource {
public:
    cDeviceResource() = default;
    cDeviceResource(const cDeviceResource&) = delete;
    cDeviceResource& operator=(const cDeviceResource&) = delete;
    // Leaves the list when it is in it.
    virtual ~cDeviceResource();
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
};

// Appends the object unless it is already listed (false then).
bool RegisterDeviceResource(cDeviceResource* resource);
// Removes the object (false when it was not listed).
bool UnregisterDeviceResource(cDeviceResource* resource);
bool IsDeviceResourceRegistered(const cDeviceResource* resource);
size_t GetDeviceResourceCount();
// Calls OnLostDevice, or OnResetDevice, on every listed object in list order.
// Objects may leave the list from other threads meanwhile; the list is locked.
void LoseDeviceResources();
void ResetDeviceResources();
