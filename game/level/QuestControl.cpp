#include "game/level/QuestControl.h"

#include "engine/scene/ObjectHandles.h"

namespace questcontrol {

namespace {
bool g_controlAllowed = true;
int32_t g_clickTarget = 0;
} // namespace

bool IsControlAllowed() { return g_controlAllowed; }
void SetControlAllowed(bool allowed) { g_controlAllowed = allowed; }
int32_t GetClickTarget() { return g_clickTarget; }
void SetClickTarget(int32_t handle) { g_clickTarget = handle; }
// A target whose object has gone waits for nothing.
bool IsWaitingForClick() { return g_clickTarget != 0 && ObjectHandles::Find(g_clickTarget) != nullptr; }

void Reset() {
    g_controlAllowed = true;
    g_clickTarget = 0;
}

} // namespace questcontrol
