/*
 * Holds a plain pointer that it never deletes: ownership stays outside.
 */
#include "game/ui/PanelQuests.h"

namespace {
iPanelQuests* g_panelQuests = nullptr;
} // namespace

iPanelQuests* GetPanelQuests() {
    return g_panelQuests;
}

void SetPanelQuests(iPanelQuests* quests) {
    g_panelQuests = quests;
}
