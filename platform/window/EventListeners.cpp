/*
 * Keeps a mutex-guarded list of listener pointers and passes each dispatched event to them on the
 * calling thread.
 */
#include "platform/window/EventListeners.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
std::mutex g_mutex;
std::vector<cSdlEventListener*>& Listeners() {
    // Built on first use, so a listener registered during static initialisation finds it ready.
    static std::vector<cSdlEventListener*> list;
    return list;
}
} // namespace

void AddSdlEventListener(cSdlEventListener* listener) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& l = Listeners();
    if (listener && std::find(l.begin(), l.end(), listener) == l.end())
        l.push_back(listener);
}

void RemoveSdlEventListener(cSdlEventListener* listener) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& l = Listeners();
    l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

void DispatchSdlEvent(const SDL_Event& event) {
    std::vector<cSdlEventListener*> copy;
    {
        // The copy lets a handler add or remove listeners without deadlocking on the mutex.
        std::lock_guard<std::mutex> lock(g_mutex);
        copy = Listeners();
    }
    for (cSdlEventListener* l : copy)
        l->OnSdlEvent(event);
}
