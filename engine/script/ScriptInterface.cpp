#include "engine/script/ScriptInterface.h"

#include "engine/core/Log.h"
#include "engine/script/ScriptResource.h"
#include "engine/script/ScriptSandbox.h"
#include "engine/script/ScriptServer.h"

namespace {

// Its address is the registry key under which a state keeps its interface.
const char kInterfaceKey = 0;

struct SetupRequest {
    cScriptInterface* owner;
    int callHelper;
};

struct RegisterRequest {
    const std::string* name;
    lua_CFunction function;
};

struct CallRequest {
    const std::vector<cScriptValue>* pending;
    const std::string* name;
};

// Reads of a global the script never set: a function registered with the
// server after this state was made becomes a global here on first use.
int LateGlobal(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING)
        return 0;
    size_t length = 0;
    const char* name = lua_tolstring(L, 2, &length);
    cScriptServer* server = cScriptServer::InstanceIfCreated();
    if (!server || !server->HasFunction(std::string_view(name, length)))
        return 0;
    script_sandbox::PushNamedClosure(L, name, length, ScriptFunctionTrampoline);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

// Runs inside lua_pcall so that nothing a script can provoke while the global
// is fetched or the arguments are pushed (an __index handler on the globals,
// a finaliser run by the collector) raises an error outside protection.
int CallHelper(lua_State* L) {
    auto* request = static_cast<const CallRequest*>(lua_touserdata(L, 1));
    lua_getfield(L, LUA_GLOBALSINDEX, request->name->c_str());
    if (lua_type(L, -1) != LUA_TFUNCTION)
        return 1;
    const std::vector<cScriptValue>& pending = *request->pending;
    luaL_checkstack(L, static_cast<int>(pending.size()) + 1, "too many arguments");
    for (const cScriptValue& value : pending) {
        switch (value.kind) {
        case cScriptValue::kInt:
            lua_pushinteger(L, value.number.i);
            break;
        case cScriptValue::kFloat:
            lua_pushnumber(L, static_cast<lua_Number>(value.number.f));
            break;
        case cScriptValue::kString:
            lua_pushlstring(L, value.text.data(), value.text.size());
            break;
        }
    }
    lua_call(L, static_cast<int>(pending.size()), LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int Setup(lua_State* L) {
    auto* request = static_cast<SetupRequest*>(lua_touserdata(L, 1));
    script_sandbox::OpenLibraries(L);

    lua_pushcclosure(L, ScriptUsingFunction, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, "using");

    lua_pushlightuserdata(L, const_cast<char*>(&kInterfaceKey));
    lua_pushlightuserdata(L, request->owner);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_newtable(L);
    lua_pushcfunction(L, LateGlobal);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, LUA_GLOBALSINDEX);

    lua_pushcfunction(L, CallHelper);
    request->callHelper = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

int RegisterInState(lua_State* L) {
    auto* request = static_cast<const RegisterRequest*>(lua_touserdata(L, 1));
    script_sandbox::PushNamedClosure(L, request->name->data(), request->name->size(), request->function);
    lua_setfield(L, LUA_GLOBALSINDEX, request->name->c_str());
    return 0;
}

void LogScriptError(lua_State* L) {
    char buffer[64];
    LOG_ERR("%s\n", script_sandbox::ErrorText(L, -1, buffer));
}

} // namespace

cScriptInterface::cScriptInterface() {
    m_pending.reserve(10);
    m_state = luaL_newstate();
    if (!m_state) {
        LOG_ERR("Cannot create a script state\n");
        return;
    }
    SetupRequest request{this, LUA_NOREF};
    if (lua_cpcall(m_state, Setup, &request) != 0) {
        LogScriptError(m_state);
        lua_close(m_state);
        m_state = nullptr;
        return;
    }
    m_callHelper = request.callHelper;
}

cScriptInterface::~cScriptInterface() {
    if (m_state)
        lua_close(m_state);
}

cScriptInterface* cScriptInterface::FromState(lua_State* state) {
    if (!state || !lua_checkstack(state, 1))
        return nullptr;
    lua_pushlightuserdata(state, const_cast<char*>(&kInterfaceKey));
    lua_rawget(state, LUA_REGISTRYINDEX);
    auto* owner = static_cast<cScriptInterface*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return owner;
}

void cScriptInterface::RegisterFunction(const std::string& name, lua_CFunction function) {
    if (!m_state || !function)
        return;
    RegisterRequest request{&name, function};
    if (lua_cpcall(m_state, RegisterInState, &request) != 0) {
        LogScriptError(m_state);
        lua_pop(m_state, 1);
    }
}

bool cScriptInterface::Run(const void* bytes, size_t size) {
    if (!m_state)
        return false;
    if (script_sandbox::IsBinaryChunk(bytes, size)) {
        LOG_ERR("%s\n", script_sandbox::kBinaryChunkRefused);
        return false;
    }
    if (luaL_loadbuffer(m_state, static_cast<const char*>(bytes), size, nullptr) != 0) {
        LogScriptError(m_state);
        lua_pop(m_state, 1);
        return false;
    }
    if (lua_pcall(m_state, 0, 0, 0) != 0) {
        LogScriptError(m_state);
        lua_pop(m_state, 1);
        return false;
    }
    return true;
}

void cScriptInterface::PushArg(int value) {
    m_pending.push_back(cScriptValue::Int(value));
}

void cScriptInterface::PushArg(float value) {
    m_pending.push_back(cScriptValue::Float(value));
}

void cScriptInterface::PushArg(const std::string& value) {
    m_pending.push_back(cScriptValue::String(value));
}

void cScriptInterface::Call(const std::string& name) {
    if (!m_state) {
        m_pending.clear();
        return;
    }
    lua_settop(m_state, 0);
    // The queue moves out first: a script function that queues arguments for
    // a call of its own must not see or lose these.
    std::vector<cScriptValue> pending;
    pending.swap(m_pending);
    m_pending.reserve(10);
    CallRequest request{&pending, &name};
    lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_callHelper);
    lua_pushlightuserdata(m_state, &request);
    if (lua_pcall(m_state, 1, LUA_MULTRET, 0) != 0)
        LogScriptError(m_state);
}

int cScriptInterface::GetStackSize() const {
    return m_state ? lua_gettop(m_state) : 0;
}

bool cScriptInterface::CanPop() const {
    return m_state && lua_gettop(m_state) > 0;
}

bool cScriptInterface::PopBool() {
    if (!CanPop())
        return false;
    const bool value = lua_toboolean(m_state, -1) != 0;
    lua_pop(m_state, 1);
    return value;
}

bool cScriptInterface::PopInt(int& out) {
    out = 0;
    if (!CanPop())
        return false;
    out = script_value::NumberToInt(lua_tonumber(m_state, -1));
    lua_pop(m_state, 1);
    return true;
}

bool cScriptInterface::PopFloat(float& out) {
    out = 0.0f;
    if (!CanPop())
        return false;
    out = script_value::NumberToFloat(lua_tonumber(m_state, -1));
    lua_pop(m_state, 1);
    return true;
}

bool cScriptInterface::PopString(std::string& out) {
    out.clear();
    if (!CanPop())
        return false;
    // Numbers are formatted here rather than converted in place, which
    // could run the collector outside a protected call.
    const int type = lua_type(m_state, -1);
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(m_state, -1, &length);
        out.assign(text, length);
    } else if (type == LUA_TNUMBER) {
        out = script_value::NumberToText(lua_tonumber(m_state, -1));
    }
    lua_pop(m_state, 1);
    return true;
}
