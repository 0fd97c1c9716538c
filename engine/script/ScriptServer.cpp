/*
 * Carries calls from Lua scripts to engine delegates registered by name. A script call enters
 * ScriptFunctionTrampoline, which takes the name and a dispatch cell from its closure, asks
 * Resolve for the delegate and invokes it with a cScriptArgs built on the state. Resolve answers
 * from the cell without locking while the cell's generation equals the process-wide counter, and
 * otherwise searches the map under m_lock. Registering a function, and making or destroying a
 * server, advances the counter and so makes cached cells stale. The same lock guards the list of
 * live interfaces.
 */
#include "engine/script/ScriptServer.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptDispatch.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"

std::atomic<uint64_t> cScriptServer::s_generation{1};

namespace {

// "log": every argument as text, joined without separators, as one plain
// line, whole (a script's text is no format and may be long).
void ScriptLog(cScriptArgs* args) {
    std::string line;
    std::string piece;
    const int count = args->GetCount();
    // Arguments are numbered from 1; a call without any writes an empty line.
    for (int i = 1; i <= count; ++i) {
        args->GetString(i, piece);
        line += piece;
    }
    cLog::Instance()->Write(cLog::kMessage, __FILE__, __LINE__, line);
}

} // namespace

cScriptServer::cScriptServer() {
    BumpGeneration();
    cResourceManager::Instance()->RegisterType<cScriptResource>({"lua"});
    RegisterFunction("log", MakeFunctionDelegate(&ScriptLog));
}

cScriptServer::~cScriptServer() {
    // The interfaces belong to their resources, which release them later.
    BumpGeneration();
}

void cScriptServer::BumpGeneration() {
    s_generation.fetch_add(1, std::memory_order_acq_rel);
}

void cScriptServer::RegisterFunction(const std::string& name, const cDelegatePtr& function) {
    cScopedLock lock(m_lock);
    if (function)
        m_functions[name] = function;
    else
        m_functions.erase(name);
    // Bumped while the lock is still held: Resolve fills cells under the same lock, so it cannot
    // pair the old delegate with the new generation.
    BumpGeneration();
}

bool cScriptServer::HasFunction(std::string_view name) {
    cScopedLock lock(m_lock);
    auto it = m_functions.find(name);
    return it != m_functions.end() && it->second;
}

cScriptInterface* cScriptServer::CreateInterface() {
    // The names are copied so that the lock is free while the interface is built and filled.
    std::vector<std::string> names;
    {
        cScopedLock lock(m_lock);
        names.reserve(m_functions.size());
        for (const auto& entry : m_functions)
            names.push_back(entry.first);
    }
    auto* created = new cScriptInterface();
    for (const std::string& name : names)
        created->RegisterFunction(name, ScriptFunctionTrampoline);
    cScopedLock lock(m_lock);
    m_interfaces.push_back(created);
    return created;
}

void cScriptServer::ReleaseInterface(cScriptInterface* scriptInterface) {
    if (!scriptInterface)
        return;
    // An interface may be released after the server is gone, so the list is touched only if a
    // server exists. The delete happens either way, outside the lock.
    if (cScriptServer* server = InstanceIfCreated()) {
        cScopedLock lock(server->m_lock);
        auto& list = server->m_interfaces;
        auto it = std::find(list.begin(), list.end(), scriptInterface);
        if (it != list.end())
            list.erase(it);
    }
    delete scriptInterface;
}

cScriptInterface* cScriptServer::FindInterface(const cScriptArgs& args) {
    // Through the state's registry, so a call made from a coroutine finds the
    // interface of the state the coroutine belongs to.
    cScriptInterface* owner = cScriptInterface::FromState(args.GetState());
    return IsInterfaceLive(owner) ? owner : nullptr;
}

bool cScriptServer::IsInterfaceLive(const cScriptInterface* scriptInterface) {
    if (!scriptInterface)
        return false;
    cScopedLock lock(m_lock);
    // The pointer is compared and not dereferenced, so asking about an interface already deleted
    // is allowed.
    return std::find(m_interfaces.begin(), m_interfaces.end(), scriptInterface) != m_interfaces.end();
}

bool cScriptServer::CallFunction(std::string_view name, cScriptArgs& args) {
    cDelegatePtr held;
    // Without a cell the lookup goes through the map, and 'held' keeps the delegate alive until
    // Invoke returns, even if the name is erased meanwhile.
    cDelegate* function = Resolve(name, nullptr, held);
    if (!function)
        return false;
    function->Invoke(reinterpret_cast<intptr_t>(&args));
    return true;
}

cDelegate* cScriptServer::Resolve(std::string_view name, cScriptDispatchCell* cell, cDelegatePtr& held) {
    // A cached null counts as an answer too: an erased name stays null, with no search, until the
    // next bump.
    if (cell && cell->generation == s_generation.load(std::memory_order_acquire))
        return cell->delegate.Get();
    cScopedLock lock(m_lock);
    auto it = m_functions.find(name);
    cDelegatePtr found = it != m_functions.end() ? it->second : cDelegatePtr();
    // A busy cell is left alone, since overwriting it could drop the share a running call depends
    // on. Say a function cached at generation 5 replaces itself and is called again from inside:
    // the counter is 6 and busy is 1, so the new delegate goes to 'held'. Once busy is back to 0,
    // the next call refills the cell.
    if (cell && cell->busy == 0) {
        cell->delegate = found;
        cell->generation = s_generation.load(std::memory_order_acquire);
        return cell->delegate.Get();
    }
    held = found;
    return held.Get();
}

namespace {

// Marks a cell as in use for the length of a scope. It is a count and not a flag because calls
// nest, and the destructor lowers it when an exception leaves Invoke as well. A null cell is
// ignored.
class cBusyCell {
public:
    explicit cBusyCell(cScriptDispatchCell* cell) : m_cell(cell) {
        if (m_cell)
            ++m_cell->busy;
    }
    ~cBusyCell() {
        if (m_cell)
            --m_cell->busy;
    }
    cBusyCell(const cBusyCell&) = delete;
    cBusyCell& operator=(const cBusyCell&) = delete;

private:
    cScriptDispatchCell* m_cell;
};

} // namespace

int ScriptFunctionTrampoline(lua_State* L) {
    size_t length = 0;
    const char* name = lua_tolstring(L, lua_upvalueindex(1), &length);
    cScriptServer* server = cScriptServer::InstanceIfCreated();
    if (!name || !server)
        return 0;
    auto* cell = static_cast<cScriptDispatchCell*>(lua_touserdata(L, lua_upvalueindex(2)));
    // The function may replace or erase itself, or the script may call it
    // again from inside it: the busy cell (or 'held') keeps it alive.
    cDelegatePtr held;
    cDelegate* function = server->Resolve(std::string_view(name, length), cell, held);
    if (!function)
        return 0;
    cScriptArgs args(L, std::string_view(name, length));
    bool failed = false;
    std::string failure;
    {
        cBusyCell busy(cell);
        try {
            function->Invoke(reinterpret_cast<intptr_t>(&args));
        } catch (const std::exception& e) {
            // Lua's own errors are not std::exceptions and pass on untouched.
            failed = true;
            failure = e.what();
        }
    }
    // Raised here and not in the handler because lua_error does not return: by now the busy count
    // has dropped and the exception is finished with.
    if (failed) {
        held.Release();
        lua_pushfstring(L, "%s: %s", name, failure.c_str());
        return lua_error(L);
    }
    return args.GetResultCount();
}
