/*
 * Forwards the interface's questions and orders to the quest manager and the dialog manager. One
 * link object without state serves the panels' port and, through lambdas, some of the player
 * gate's hooks. Each call looks its manager up again, so no pointer is kept that could outlive it.
 */
#include "game/shell/QuestLink.h"

#include <string>
#include <utility>

#include "game/level/QuestManager.h"
#include "game/shell/DialogManager.h"
#include "game/ui/PanelQuests.h"
#include "game/ui/PlayerGate.h"

namespace {

// Answers as if there were no quests once the manager is gone.
class cQuestLink : public iPanelQuests {
public:
    // Without a manager this answers true while IsWaitingForClick answers false: both mean that no
    // quest holds the player back.
    bool IsControlAllowed() const override {
        const cQuestManager* quests = cQuestManager::InstanceIfCreated();
        return !quests || quests->IsControlAllowed();
    }
    bool IsWaitingForClick() const override {
        const cQuestManager* quests = cQuestManager::InstanceIfCreated();
        return quests && quests->IsWaitingForClick();
    }
    void ShowWorkingArrow(const std::string& arrow, cGameObject* at) override {
        if (cQuestManager* quests = cQuestManager::InstanceIfCreated())
            quests->ShowWorkingArrow(arrow, at);
    }
    void HideWorkingArrow(const std::string& arrow) override {
        if (cQuestManager* quests = cQuestManager::InstanceIfCreated())
            quests->HideWorkingArrow(arrow);
    }
    void HideMarkers() override {
        if (cQuestManager* quests = cQuestManager::InstanceIfCreated())
            quests->HideMarkers();
    }
};

// Has static lifetime because SetPanelQuests is handed its address.
cQuestLink g_questLink;

} // namespace

void InstallQuestLink() { SetPanelQuests(&g_questLink); }

void InstallPlayerGate() {
    // The lambdas capture nothing, so the installed hooks depend on no local of this function and
    // stay valid after it returns.
    cPlayerGate::sHooks hooks;
    hooks.controlAllowed = [] { return g_questLink.IsControlAllowed(); };
    hooks.clickTargetPending = [] { return g_questLink.IsWaitingForClick(); };
    hooks.dialogRunning = [] {
        const cDialogManager* dialogs = cDialogManager::InstanceIfCreated();
        return dialogs && dialogs->IsDialogRunning();
    };
    hooks.offerLevelStart = [](const std::string& location) {
        cQuestManager* quests = cQuestManager::InstanceIfCreated();
        // False when there is no manager, the same as when no quest claims the location.
        return quests && quests->OnLevelStart(location);
    };
    hooks.hideMarkers = [] { g_questLink.HideMarkers(); };
    hooks.closeDialogs = [] {
        if (cDialogManager* dialogs = cDialogManager::InstanceIfCreated())
            dialogs->CloseAll();
    };
    hooks.characterClick = [](const std::string& character) {
        if (cQuestManager* quests = cQuestManager::InstanceIfCreated())
            quests->OnCharacterClick(character);
    };
    cPlayerGate::Install(std::move(hooks));
}

void RemovePlayerGate() { cPlayerGate::Clear(); }
