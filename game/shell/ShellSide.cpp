/*
 * Answers the level's requests by passing them to the research list, the dialog manager, the
 * profile or the application. It stores no answers, so each call reflects the state at that
 * moment.
 */
#include "game/shell/ShellSide.h"

#include "game/progress/GameProfile.h"
#include "game/progress/ResearchList.h"
#include "game/shell/DialogManager.h"
#include "game/shell/GameApplication.h"
#include "game/shell/LevelMapForm.h"
#include "game/shell/QuestDialogForm.h"

// The leading :: picks the free function; without it the method would call itself without end.
bool cShellSide::IsResearched(const std::string& requirement) const { return ::IsResearched(requirement); }

std::string cShellSide::GetSpecialBuildingText(const std::string& building) const {
    return cResearchList::Instance()->GetSpecValue(building);
}

const cLocationDesc* cShellSide::FindLocation(const std::string& name) const {
    // The cast also turns a missing screen into null, so no levels map means no description.
    const auto* map = dynamic_cast<const cLevelMapForm*>(m_app.GetScreen(cLevelMapForm::kFormName));
    return map ? map->FindLocation(name) : nullptr;
}

bool cShellSide::IsDialogRunning() const {
    const cDialogManager* manager = cDialogManager::InstanceIfCreated();
    return manager && manager->IsDialogRunning();
}

cGameForm* cShellSide::GetTransitionForm() { return m_app.GetEffect(); }

void cShellSide::RunLevel(const std::string& location) { m_app.RequestLevel(location); }

// Does nothing while no profile is current.
void cShellSide::SaveProfile() {
    if (cGameProfile* profile = cGameProfile::s_current)
        profile->Save();
}

cGameForm* cShellSide::CreateQuestDialogForm(const std::string& scene) { return cQuestDialogForm::Create(scene); }
