#pragma once
#include <cstddef>
#include <cstdint>

class cGameObject;
class cScriptArgs;

// The integer handles scripts know scene objects by. An object gets its
// handle the first time it is handed to a script and keeps it; handles run
// upward from 1 and are never given twice, so a handle a script kept after
// its object went finds nothing rather than a newer object that took the
// old address. The object's destructor takes its handle out.
//
// Every script function that takes an object goes through Find (or
// GetObjectArg below); none casts a number to a pointer.
//
// Threads: any; the table is under its own lock, taken after the scene
// lock and never around a call out.
namespace ObjectHandles {
// Handles fit 31 bits: scripts read them as Lua numbers and ints.
constexpr int32_t kLastHandle = INT32_MAX;

// The object's handle, given now when it has none; 0 for null, and for
// every new object once kLastHandle was given (logged once).
int32_t Get(cGameObject* object);
// The live object of the handle; null for 0, a handle never given or one
// whose object is gone.
cGameObject* Find(int32_t handle);
// The handle the object has, 0 when none was given; gives none.
int32_t Peek(const cGameObject* object);
// Called by the object's destructor.
void Forget(cGameObject* object);
// How many live objects hold a handle.
size_t GetLiveCount();
} // namespace ObjectHandles

// The script argument at index (1-based) as an object; null when it is
// missing, not a number or not a live handle.
cGameObject* GetObjectArg(const cScriptArgs& args, int index);
// Pushes the object's handle (0 for null) as a result.
void PushObjectResult(cScriptArgs& args, cGameObject* object);
