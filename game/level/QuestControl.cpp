#include "game/level/QuestControl.h"

#include "engine/scene/ObjectHandles.h"
#include "game/level/QuestManager.h"

namespace questcontrol {

namespace {
bool g_controlAllowed = true;
int32_t g_clickTarget = 0;
} // namespace

// The running quests speak through the quest manager; the level's own
// holds (set here) count as well.
bool IsControlAllowed() {
    const cQuestManager* quests = cQuestManager::InstanceIfCreated();
    return g_controlAllowed && (!quests || quests->IsControlAllowed());
}
void SetControlAllowed(bool allowed) { g_controlAllowed = allowed; }
int32_t GetClickTarget() { return g_clickTarget; }
void SetClickTarget(int32_t handle) { g_clickTarget = handle; }
// A target whose object has gone waits for nothing.
bool IsWaitingForClick() {
    const cQuestManager* quests = cQuestManager::InstanceIfCreated();
    if (quests && quests->IsWaitingForClick())
        return true;
    return g_clickTarget != 0 && ObjectHandles::Find(g_clickTarget) != nullptr;
}

void Reset() {
    g_controlAllowed = true;
    g_clickTarget = 0;
}

} // namespace questcontrol
