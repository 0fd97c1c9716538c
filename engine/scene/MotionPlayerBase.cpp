/*
 * Keeps the one process-wide player factory in an atomic, so it can be installed and read from
 * different threads.
 */
#include "engine/scene/MotionPlayerBase.h"

#include <atomic>

namespace {
std::atomic<cMotionPlayerBase::Factory> g_factory{nullptr};
}

cMotionPlayerBase::~cMotionPlayerBase() = default;

void cMotionPlayerBase::SetFactory(Factory factory) { g_factory.store(factory); }

cMotionPlayerBase::Factory cMotionPlayerBase::GetFactory() { return g_factory.load(); }

cMotionPlayerBase* cMotionPlayerBase::Create(cTransform& transform, const std::string& name) {
    // Loaded once, so the pointer tested is the pointer called.
    Factory factory = g_factory.load();
    return factory ? factory(transform, name) : nullptr;
}
