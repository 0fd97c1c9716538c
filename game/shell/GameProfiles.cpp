#include "game/shell/GameProfiles.h"

#include "framework/profile/ProfileManager.h"
#include "game/progress/GameProfile.h"

void SetUpProfileDefaults() { cProfileManager::Instance()->SetDefaultWindowed(true); }

bool InitGameProfiles() {
    return cProfileManager::Instance()->Init(&CreateGameProfile, nullptr, kGameProfileVersion,
                                             kGameProfileSecondNumber);
}

bool SaveCurrentProgress() {
    cProfile* current = cProfileManager::Instance()->GetCurrentProfile();
    return !current || current->Save();
}
