/*
 * Creates collision shapes by name through one process-wide factory pointer.
 */
#include "engine/scene/CollisionShape.h"

#include <atomic>

namespace {
std::atomic<cCollisionShape::Factory> g_factory{nullptr};
}

cCollisionShape::~cCollisionShape() = default;

void cCollisionShape::SetFactory(Factory factory) { g_factory.store(factory); }

cCollisionShape::Factory cCollisionShape::GetFactory() { return g_factory.load(); }

cCollisionShape* cCollisionShape::Create(const std::string& name) {
    // Loaded once, so the null test and the call use the same factory even if SetFactory runs in
    // between.
    Factory factory = g_factory.load();
    return factory ? factory(name) : nullptr;
}
