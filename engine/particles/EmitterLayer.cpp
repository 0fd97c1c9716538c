/*
 * Reads, writes and indexes a layer's controllers, and prepares the emitter-state record they
 * write to. Read fills both lists and then runs BuildIndex, which works out the length, the random
 * indices and the alternatives; layers filled by the Add methods need that call made for them. A
 * bit mask of animated kinds, gathered as controllers are added, splits the record's fields in
 * two: InitState gives the unanimated ones a resting value when a state takes the layer, and
 * PrepareState clears the animated ones in each frame's step.
 */
#include "engine/particles/EmitterLayer.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/BinaryStream.h"
#include "engine/particles/ParticleAdvance.h"
#include "engine/particles/ParticleControllerRegistry.h"

namespace {
// Kind, mode, flag and key count: the least a controller takes in a file.
constexpr uint32_t kControllerMinBytes = 13;

// The shift binds tighter than the mask, so this tests bit k: bits of 0x80 hold kind 7 alone.
bool AnyOf(uint32_t bits, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (bits >> k & 1u)
            return true;
    return false;
}
} // namespace

void cEmitterLayer::Clear() {
    m_emitterControllers.clear();
    m_particleControllers.clear();
    m_animatedKinds = 0;
    // These lists hold plain pointers to the particle controllers just destroyed, so they must be
    // emptied along with them.
    for (auto& list : m_variantLists)
        list.clear();
    m_length = 0.0f;
}

bool cEmitterLayer::Read(cStream& stream, std::string& error) {
    Clear();
    if (!ReadControllers(stream, m_emitterControllers, "emitter", error) ||
        !ReadControllers(stream, m_particleControllers, "particle", error)) {
        Clear();
        return false;
    }
    BuildIndex();
    // Can be checked only after BuildIndex has filled the lists. With 255 alternatives the indices
    // run from 0 to 254, which leaves 255 free to mean none in a particle's byte.
    for (int k = 0; k < kParticleKindCount; ++k)
        if (m_variantLists[k].size() > kMaxAlternatives) {
            error = "more than " + std::to_string(kMaxAlternatives) + " alternatives of kind " + std::to_string(k);
            Clear();
            return false;
        }
    return true;
}

bool cEmitterLayer::ReadControllers(cStream& stream, ControllerList& list, const char* what, std::string& error) {
    uint32_t count = 0;
    // Checking the count first keeps a damaged one from making the reserve below ask for far more
    // than the stream could hold.
    if (!StreamReadCount(stream, count, kControllerMinBytes)) {
        error = std::string("the ") + what + " controller count is missing or larger than the bytes left";
        return false;
    }
    list.reserve(count);
    cParticleControllerRegistry* registry = cParticleControllerRegistry::Instance();
    for (uint32_t i = 0; i < count; ++i) {
        const std::string where = std::string(what) + " controller " + std::to_string(i) + ": ";
        uint32_t kind = 0, mode = 0;
        bool isVariant = false;
        if (!StreamReadUInt(stream, kind) || !StreamReadUInt(stream, mode) || !StreamReadBool(stream, isVariant)) {
            error = where + "the file ends early";
            return false;
        }
        std::unique_ptr<cParticleController> controller;
        // Both numbers come from the file. The bound on kind also keeps the mask shift below 32
        // and later lookups in m_variantLists inside the array. A pair the registry has no
        // controller for ends in the same error as a number out of range.
        if (kind < kParticleKindCount && mode < kParticleModeCount)
            controller.reset(registry->Create(static_cast<int>(mode), static_cast<int>(kind), isVariant));
        if (!controller) {
            error = where + "no controller of kind " + std::to_string(kind) + " in mode " + std::to_string(mode);
            return false;
        }
        std::string why;
        if (!controller->Load(stream, why)) {
            error = where + why;
            return false;
        }
        m_animatedKinds |= 1u << kind;
        list.push_back(std::move(controller));
    }
    return true;
}

// Must keep the order ReadControllers expects: the count, then kind, mode, variant flag and the
// controller's own data. After the first failure ok stays false and the remaining writes are
// skipped.
bool cEmitterLayer::Write(cStream& stream) const {
    bool ok = true;
    for (const ControllerList* list : {&m_emitterControllers, &m_particleControllers}) {
        ok = ok && StreamWriteUInt(stream, static_cast<uint32_t>(list->size()));
        for (const auto& c : *list)
            ok = ok && StreamWriteUInt(stream, static_cast<uint32_t>(c->GetKind())) &&
                 StreamWriteUInt(stream, static_cast<uint32_t>(c->GetMode())) &&
                 StreamWriteBool(stream, c->IsVariant()) && c->Save(stream);
    }
    return ok;
}

void cEmitterLayer::AddEmitterController(std::unique_ptr<cParticleController> controller) {
    // The kind has to be read before the move, which leaves the pointer null. The controller must
    // not be null.
    m_animatedKinds |= 1u << controller->GetKind();
    m_emitterControllers.push_back(std::move(controller));
}

void cEmitterLayer::AddParticleController(std::unique_ptr<cParticleController> controller) {
    m_animatedKinds |= 1u << controller->GetKind();
    m_particleControllers.push_back(std::move(controller));
}

// Recomputes everything from the two lists, so it can run again after controllers are added.
void cEmitterLayer::BuildIndex() {
    m_particleFields = 0;
    for (const ControllerList* list : {&m_emitterControllers, &m_particleControllers})
        for (const auto& c : *list)
            if (IsParticleMode(c->GetMode()))
                m_particleFields |= ParticleFieldGroupOf(c->GetKind());
    m_length = 0.0f;
    int32_t persistent = 0;
    for (const auto& c : m_emitterControllers) {
        m_length = std::max(m_length, c->GetLength());
        // Numbers only the persistent controllers, in list order: persistent, other, persistent
        // gives the two persistent ones 0 and 1. Emitter and particle controllers are numbered
        // separately, each list from 0.
        if (c->GetMode() == kModeCurvePairPersistent || c->GetMode() == kModeEventPairPersistent)
            c->m_randomIndex = persistent++;
    }
    for (auto& list : m_variantLists)
        list.clear();
    persistent = 0;
    for (const auto& c : m_particleControllers) {
        if (c->IsVariant()) {
            // The index is the controller's position in its kind's list. Spawn draws a particle's
            // alternative as a number below that list's size, so the two can be compared directly.
            c->m_variantIndex = static_cast<int32_t>(m_variantLists[c->GetKind()].size());
            m_variantLists[c->GetKind()].push_back(c.get());
        }
        if (c->GetMode() == kModeParticleCurvePairPersistent)
            c->m_randomIndex = persistent++;
    }
    // Only then is it known which kinds have alternatives.
    for (const ControllerList* list : {&m_emitterControllers, &m_particleControllers})
        for (const auto& c : *list)
            c->m_everyParticle = !c->IsVariant() && m_variantLists[c->GetKind()].empty();
}

void cEmitterLayer::InitState(cEmitterParticle& r) const {
    const uint32_t a = m_animatedKinds;
    // Writes the resting value only when no controller drives the kind, so an animated field keeps
    // what it holds.
    auto rest = [a](int kind, float& field, float value) {
        if (!(a >> kind & 1u))
            field = value;
    };
    rest(kParamAccelerationScale, r.m_accelerationScale, 1.0f);
    rest(kParamSize, r.m_size, 100.0f);
    rest(kParamLife, r.m_life, 1.0f);
    const struct {
        int whole;
        cVector3* field;
        int x;
    } vectors[] = {{kParamOffset, &r.m_offset, kParamOffsetX},
                   {kParamVelocity, &r.m_velocity, kParamVelocityX},
                   {kParamAcceleration, &r.m_acceleration, kParamAccelerationX}};
    // A controller of the whole vector covers all three components; otherwise each one rests by
    // itself. With only kParamVelocityX animated, y and z become 0 and x is left alone. Adding c
    // to the X kind relies on the X, Y and Z kinds being consecutive numbers.
    for (const auto& v : vectors)
        if (!(a >> v.whole & 1u))
            for (int c = 0; c < 3; ++c)
                rest(v.x + c, (*v.field)[c], 0.0f);
    rest(kParamAngle, r.m_angle, 0.0f);
    rest(kParamSpin, r.m_spin, 0.0f);
    rest(kParamSpinAcceleration, r.m_spinAcceleration, 0.0f);
    if (!(a >> kParamColor & 1u))
        r.m_color = cParticleColor();
}

// The animated fields are accumulators, so without this clearing each frame's values would pile up
// on those of the frame before. Fields without a controller keep what InitState gave them, such as
// a size of 100.
void cEmitterLayer::PrepareState(cEmitterParticle& r, float& emitCount, float dt, const cParticleColor& colour) const {
    const uint32_t a = m_animatedKinds;
    // One animated component is enough to clear the whole vector; the others rest at 0 anyway.
    if (AnyOf(a, {kParamOffset, kParamOffsetX, kParamOffsetY, kParamOffsetZ}))
        r.m_offset = cVector3();
    if (AnyOf(a, {kParamVelocity, kParamVelocityX, kParamVelocityY, kParamVelocityZ}))
        r.m_velocity = cVector3();
    if (AnyOf(a, {kParamAcceleration, kParamAccelerationX, kParamAccelerationY, kParamAccelerationZ}))
        r.m_acceleration = cVector3();
    const struct {
        int kind;
        float* field;
    } scalars[] = {{kParamAngle, &r.m_angle},
                   {kParamSpin, &r.m_spin},
                   {kParamSpinAcceleration, &r.m_spinAcceleration},
                   {kParamAccelerationScale, &r.m_accelerationScale},
                   {kParamSize, &r.m_size},
                   {kParamLife, &r.m_life}};
    // Life is cleared here too when animated; Step saves it beforehand and puts it back at the end
    // of the frame.
    for (const auto& s : scalars)
        if (a >> s.kind & 1u)
            *s.field = 0.0f;
    // A step of 0.016 s owes 1.6 particles. Step spawns before it calls this, so they count
    // towards the next frame's births, where one is born and the remaining 0.6 carries over.
    if (!(a >> kParamEmitRate & 1u))
        emitCount += dt * 100.0f;
    r.m_color = colour;
}
