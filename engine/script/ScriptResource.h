#pragma once
#include <string>

#include <lua.hpp>

#include "engine/resources/ResourceType.h"

class cScriptInterface;

// The "script" resource (extension "lua"): loading it makes a script
// interface and runs the chunk in it, so its global functions can be called;
// unloading closes the state. A later load builds a fresh state.
class cScriptResource : public cResourceType<cScriptResource> {
public:
    static constexpr const char* kTypeName = "script";

    cScriptResource(const std::string& name, const cResourceSource& source);
    ~cScriptResource() override;

    // False only when the bytes cannot be read; a script that fails to
    // compile or run still gives a (logged) interface.
    bool Load() override;
    bool Unload() override;

    // The interface while the resource is loaded, else null.
    cScriptInterface* GetInterface() const { return m_interface; }

private:
    cScriptInterface* m_interface = nullptr;
};

// "using"(name): runs the named script resource's chunk inside the calling
// state, under the resource manager's lock, and returns what the chunk
// returned (or its error message).
int ScriptUsingFunction(lua_State* L);
