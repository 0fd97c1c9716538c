/*
 * Holds one unowned services pointer and falls back to a built-in default while it is null.
 */
#include "engine/scene/ButtonServices.h"

namespace {
cButtonServices g_none;
cButtonServices* g_installed = nullptr;
} // namespace

cButtonServices* cButtonServices::Get() { return g_installed ? g_installed : &g_none; }

void cButtonServices::Install(cButtonServices* services) { g_installed = services; }
