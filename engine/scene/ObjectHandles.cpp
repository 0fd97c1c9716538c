/*
 * Gives scene objects integer handles and finds the objects again through one locked table. A
 * handle is kept in two places that change together under the lock: the object's details and the
 * map of live objects. Get fills both and Forget clears both, while Find looks only in the map, so
 * a number from a script is never followed as a pointer.
 */
#include "engine/scene/ObjectHandles.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/script/ScriptArgs.h"

#include <lua.hpp>

namespace {

struct sHandleTable {
    std::mutex lock;
    std::unordered_map<int32_t, cGameObject*> live;
    // The last handle given; handles are never given twice.
    int32_t last = 0;
    bool exhaustedReported = false;
};

// Lives to the end of the process: objects may go after every singleton.
sHandleTable& HandleTable() {
    static sHandleTable* table = new sHandleTable();
    return *table;
}

} // namespace

namespace ObjectHandles {

int32_t Get(cGameObject* object) {
    if (!object)
        return 0;
    sHandleTable& table = HandleTable();
    std::lock_guard<std::mutex> hold(table.lock);
    int32_t& handle = object->m_details->scriptHandle;
    if (handle != 0)
        return handle;
    // Tested before the increment, which would otherwise overflow a signed integer.
    if (table.last == kLastHandle) {
        if (!table.exhaustedReported)
            LOG_ERR("Every script handle was given: objects made from now on get none");
        table.exhaustedReported = true;
        return 0;
    }
    // handle is a reference, so this also stores the number in the object, and later calls return
    // it early.
    handle = ++table.last;
    table.live.emplace(handle, object);
    return handle;
}

cGameObject* Find(int32_t handle) {
    if (handle <= 0)
        return nullptr;
    sHandleTable& table = HandleTable();
    std::lock_guard<std::mutex> hold(table.lock);
    auto it = table.live.find(handle);
    return it == table.live.end() ? nullptr : it->second;
}

int32_t Peek(const cGameObject* object) {
    if (!object)
        return 0;
    sHandleTable& table = HandleTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return object->m_details->scriptHandle;
}

// Reads the object's details, so it must run while they still exist.
void Forget(cGameObject* object) {
    sHandleTable& table = HandleTable();
    std::lock_guard<std::mutex> hold(table.lock);
    int32_t& handle = object->m_details->scriptHandle;
    if (handle != 0)
        table.live.erase(handle);
    handle = 0;
}

size_t GetLiveCount() {
    sHandleTable& table = HandleTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.live.size();
}

} // namespace ObjectHandles

cGameObject* GetObjectArg(const cScriptArgs& args, int index) {
    lua_State* state = args.GetState();
    // The exact type test turns away numeric strings, which lua_tonumber would convert.
    if (index < 1 || index > lua_gettop(state) || lua_type(state, index) != LUA_TNUMBER)
        return nullptr;
    // A handle is a whole number within 31 bits; anything else names no object.
    const lua_Number number = lua_tonumber(state, index);
    // The range is checked before the cast, which is undefined for values an int32_t cannot hold.
    // Not-a-number fails the first comparison, and 2.5 fails the floor test.
    if (!(number >= 1.0 && number <= static_cast<lua_Number>(ObjectHandles::kLastHandle)) ||
        number != std::floor(number))
        return nullptr;
    return ObjectHandles::Find(static_cast<int32_t>(number));
}

void PushObjectResult(cScriptArgs& args, cGameObject* object) { args.PushInt(ObjectHandles::Get(object)); }
