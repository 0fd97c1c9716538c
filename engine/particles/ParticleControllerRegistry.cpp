/*
 * Turns a mode and a kind into a new controller by one lookup in a table of function pointers.
 * AllPairs expands Make into a row of kinds for each mode, and the constructor stores the rows.
 * Create checks both ranges before it indexes them.
 */
#include "engine/particles/ParticleControllerRegistry.h"

#include <mutex>
#include <new>
#include <utility>

#include "engine/particles/ParticleControllerClasses.h"

namespace {

std::mutex g_createLock;

// The mode comes first here, the reverse of cParticleControllerOf, so that KindsOfMode can fix it
// and expand the kinds.
template <int Mode, int Kind>
cParticleController* Make(bool isVariant) {
    return new (std::nothrow) cParticleControllerOf<Kind, Mode>(isVariant);
}

template <int Mode, size_t... Kinds>
constexpr std::array<cParticleControllerRegistry::Factory, kParticleKindCount> KindsOfMode(
    std::index_sequence<Kinds...>) {
    return {&Make<Mode, static_cast<int>(Kinds)>...};
}

template <size_t... Modes>
constexpr auto AllPairs(std::index_sequence<Modes...>) {
    return std::array<std::array<cParticleControllerRegistry::Factory, kParticleKindCount>, kParticleModeCount>{
        KindsOfMode<static_cast<int>(Modes)>(std::make_index_sequence<kParticleKindCount>())...};
}

} // namespace

cParticleControllerRegistry* cParticleControllerRegistry::Instance() {
    // Once the registry exists, calls return here without taking the lock.
    if (cParticleControllerRegistry* existing = InstanceIfCreated())
        return existing;
    std::lock_guard<std::mutex> guard(g_createLock);
    return Singletone<cParticleControllerRegistry>::Instance();
}

cParticleControllerRegistry::cParticleControllerRegistry() {
    // ParticleRandom's persistent weights need this table, so it is filled before any controller
    // can be made.
    FillParticleRandomTable();
    m_factories = AllPairs(std::make_index_sequence<kParticleModeCount>());
}

cParticleController* cParticleControllerRegistry::Create(int mode, int kind, bool isVariant) const {
    if (mode < 0 || mode >= kParticleModeCount || kind < 0 || kind >= kParticleKindCount)
        return nullptr;
    return m_factories[static_cast<size_t>(mode)][static_cast<size_t>(kind)](isVariant);
}
