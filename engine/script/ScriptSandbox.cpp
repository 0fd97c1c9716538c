#include "engine/script/ScriptSandbox.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

#include "engine/script/ScriptDispatch.h"
#include "engine/script/ScriptInterface.h"

namespace script_sandbox {

const char* const kBinaryChunkRefused = "attempt to load a binary chunk";

namespace {

const char* const kCellMetatable = "pellorin.script.dispatch";

bool StartsBinary(const char* bytes, size_t size) {
    return size > 0 && bytes[0] == LUA_SIGNATURE[0];
}

int LoadResult(lua_State* L, int status) {
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int RefuseBinary(lua_State* L) {
    lua_pushnil(L);
    lua_pushstring(L, kBinaryChunkRefused);
    return 2;
}

// loadstring(text [, chunk name]) as the base library has it, refusing
// precompiled chunks.
int CheckedLoadString(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const char* chunkName = luaL_optstring(L, 2, text);
    if (StartsBinary(text, length))
        return RefuseBinary(L);
    cScriptInterface::ChargeCompile(L, length);
    return LoadResult(L, luaL_loadbuffer(L, text, length, chunkName));
}

struct PieceReader {
    bool first = true;
    bool refused = false;
    size_t bytes = 0;
};

// Calls the script's reader function (stack slot 1) for the next piece and
// keeps the piece alive in slot 3, as the base library's reader does; the
// first non-empty piece decides whether the chunk is precompiled.
const char* ReadPiece(lua_State* L, void* data, size_t* size) {
    auto* reader = static_cast<PieceReader*>(data);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    const char* piece = lua_tolstring(L, 3, size);
    if (reader->first && *size > 0) {
        reader->first = false;
        if (StartsBinary(piece, *size)) {
            reader->refused = true;
            *size = 0;
            return nullptr;
        }
    }
    reader->bytes += *size;
    return piece;
}

// load(reader function [, chunk name]) as the base library has it, refusing
// precompiled chunks.
int CheckedLoad(lua_State* L) {
    // The name lives in slot 2 as a Lua string: the parser makes its own
    // string of it, which is not anchored until the first piece is read, so
    // a reader run before then (after an empty first piece) could have the
    // collector free it unless this one, the same interned string, holds it.
    if (lua_isnoneornil(L, 2)) {
        lua_settop(L, 1);
        lua_pushliteral(L, "=(load)");
    }
    const char* chunkName = luaL_checkstring(L, 2);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 3);
    PieceReader reader;
    const int status = lua_load(L, ReadPiece, &reader, chunkName);
    if (reader.refused) {
        lua_pop(L, 1);
        return RefuseBinary(L);
    }
    // Paid once the chunk is read: an error inside the load would only
    // become its result.
    cScriptInterface::ChargeCompile(L, reader.bytes);
    return LoadResult(L, status);
}

int CollectCell(lua_State* L) {
    auto* cell = static_cast<cScriptDispatchCell*>(lua_touserdata(L, 1));
    if (cell)
        cell->~cScriptDispatchCell();
    return 0;
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// xpcall with its handler run once the failed call has unwound, as a plain
// protected call. Lua runs a handler inside the error with debug hooks off,
// where no instruction limit could stop a handler that never ends.
int UnwoundXpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_insert(L, 1); // handler, function
    if (lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
        lua_pushboolean(L, 1);
        lua_replace(L, 1);
        return lua_gettop(L);
    }
    lua_pushvalue(L, 1);
    lua_insert(L, -2); // handler, handler, message
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushliteral(L, "error in error handling");
    }
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

// string.rep as the string library has it, but bounded: nothing (a count
// below one or an empty text) is answered at once however many times it is
// asked for, and a result longer than the state may hold is refused before
// any of it is built. The library's own loop ran billions of times over an
// empty text in C, where no limit of the host could see it.
int BoundedRep(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const lua_Number count = luaL_checknumber(L, 2);
    if (length == 0 || !(count >= 1)) {
        lua_pushliteral(L, "");
        return 1;
    }
    const size_t most = cScriptInterface::MemoryLimitOf(L);
    if (count > static_cast<lua_Number>(most / length))
        return luaL_error(L, "string.rep: %f copies of %d bytes are more than a script may hold (%d MB)", count,
                          static_cast<int>(std::min<size_t>(length, INT_MAX)), static_cast<int>(most >> 20));
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (auto n = static_cast<size_t>(count); n > 0; --n)
        luaL_addlstring(&buffer, text, length);
    luaL_pushresult(&buffer);
    return 1;
}

} // namespace

bool IsBinaryChunk(const void* bytes, size_t size) {
    return StartsBinary(static_cast<const char*>(bytes), size);
}

void OpenLibraries(lua_State* L) {
    // The base library also installs the coroutine table.
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);

    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "dofile");
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadfile");
    lua_pushcfunction(L, CheckedLoad);
    lua_setfield(L, LUA_GLOBALSINDEX, "load");
    lua_pushcfunction(L, CheckedLoadString);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadstring");
    lua_pushcfunction(L, UnwoundXpcall);
    lua_setfield(L, LUA_GLOBALSINDEX, "xpcall");
    // Also what ("x"):rep(n) finds: strings index this same table.
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    lua_pushcfunction(L, BoundedRep);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);
    // A finaliser runs with debug hooks off, out of the limits' reach: a
    // script makes none (no script of the game needs one).
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "newproxy");

    luaL_newmetatable(L, kCellMetatable);
    lua_pushcfunction(L, CollectCell);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
}

void PushNamedClosure(lua_State* L, const char* name, size_t length, lua_CFunction function) {
    lua_pushlstring(L, name, length);
    void* memory = lua_newuserdata(L, sizeof(cScriptDispatchCell));
    new (memory) cScriptDispatchCell();
    luaL_getmetatable(L, kCellMetatable);
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, function, 2);
}

const char* ErrorText(lua_State* L, int index, char (&buffer)[64]) {
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
        return lua_tostring(L, index);
    case LUA_TNUMBER:
        std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT, lua_tonumber(L, index));
        return buffer;
    case LUA_TNONE:
        return "(no error message)";
    default:
        return "(error object is not a string)";
    }
}

} // namespace script_sandbox
