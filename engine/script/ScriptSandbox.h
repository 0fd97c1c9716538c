#pragma once
#include <cstddef>

#include <lua.hpp>

// Pieces of the host that live inside every Lua state.
namespace script_sandbox {

// The message a refused precompiled chunk gives.
extern const char* const kBinaryChunkRefused;

// Lua decides between source and precompiled chunks by the first byte alone
// (the escape that starts its signature), so that is what is refused.
bool IsBinaryChunk(const void* bytes, size_t size);

// Opens the allowed libraries, removes dofile and loadfile and puts checking
// versions of load and loadstring in place. Runs inside a protected call.
void OpenLibraries(lua_State* L);

// A closure of 'function' with the name (a Lua string) as first upvalue and a
// dispatch cell as second, left on the stack.
void PushNamedClosure(lua_State* L, const char* name, size_t length, lua_CFunction function);

// Text of the error object at 'index' without converting it in place.
const char* ErrorText(lua_State* L, int index, char (&buffer)[64]);

} // namespace script_sandbox
