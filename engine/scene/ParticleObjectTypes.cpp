/*
 * Keeps two replaceable factory pointers in static storage and sends each create call through
 * whichever one is installed at that moment.
 */
#include "engine/scene/ParticleObjectTypes.h"

#include <atomic>

namespace {
std::atomic<cSceneManager::ObjectFactory> g_psystem{nullptr};
std::atomic<cSceneManager::ObjectFactory> g_emitter{nullptr};

cGameObject* Make(const std::atomic<cSceneManager::ObjectFactory>& factory, const std::string& name,
                  cGameObject* parent) {
    // A single load into a local makes the pointer tested the pointer called, even if another
    // thread stores a new one in between.
    const cSceneManager::ObjectFactory make = factory.load();
    return make ? make(name, parent) : nullptr;
}
} // namespace

void SetParticleObjectFactories(cSceneManager::ObjectFactory psystem, cSceneManager::ObjectFactory emitter) {
    g_psystem.store(psystem);
    g_emitter.store(emitter);
}

cGameObject* CreateParticleSystemObject(const std::string& name, cGameObject* parent) {
    return Make(g_psystem, name, parent);
}

cGameObject* CreateEmitterObject(const std::string& name, cGameObject* parent) { return Make(g_emitter, name, parent); }
