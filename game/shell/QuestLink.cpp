#include "game/shell/QuestLink.h"

#include "game/level/QuestManager.h"
#include "game/ui/PanelQuests.h"

namespace {

// Answers as if there were no quests once the manager is gone.
class cQuestLink : public iPanelQuests {
public:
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

cQuestLink g_questLink;

} // namespace

void InstallQuestLink() { SetPanelQuests(&g_questLink); }
