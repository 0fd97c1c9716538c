#include "engine/render/MeshAnimController.h"

#include <atomic>

namespace {
std::atomic<cMeshAnimController::Factory> g_factory{nullptr};
}

cMeshAnimController::~cMeshAnimController() = default;

void cMeshAnimController::SetFactory(Factory factory) { g_factory.store(factory); }

cMeshAnimController* cMeshAnimController::Create(cModelInstance& instance, uint32_t kind) {
    Factory factory = g_factory.load();
    return factory ? factory(instance, kind) : nullptr;
}
