/*
 * Saves the players' progress and the profile list through the profile manager, and tells the
 * player when a save fails. Failures of both kinds meet in TellSaveFailed, which shares one flag
 * with NothingCanBeSavedText: whichever speaks first silences the later save failures of the run.
 * ResetSaveNotices clears the flag, so it must run before the folder check at start-up, which may
 * set it.
 */
#include "game/shell/GameProfiles.h"

#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/text/TextManager.h"
#include "framework/notices/OkMessage.h"
#include "framework/profile/ProfileManager.h"
#include "game/progress/GameProfile.h"
#include "platform/window/MessageBox.h"

namespace {

constexpr const char* kSaveFailedTitleKey = "save_failed_title";
constexpr const char* kSaveFailedTextKey = "save_failed_text";

bool& SaveFailureTold() {
    static bool told = false;
    return told;
}

// Looks the text manager up without creating it; no manager or an empty text gives the English
// fallback.
std::string TextOr(const char* key, const char* fallback) {
    const TextManager* texts = TextManager::InstanceIfCreated();
    const wstring16 text = texts ? texts->GetText(key) : wstring16();
    return text.empty() ? std::string(fallback) : ToUtf8(text);
}

// Once a run: a game that cannot save tells it at the first failure, not at
// every level's end.
void TellSaveFailed(eSaveNotice notice) {
    if (SaveFailureTold())
        return;
    // Set before the notice is shown, so another failure while it is up stays silent.
    SaveFailureTold() = true;
    const std::string title = TextOr(kSaveFailedTitleKey, "Progress not saved");
    const std::string text =
        TextOr(kSaveFailedTextKey, "Your progress could not be saved. What was saved before is kept.") + "\n\n" +
        LastSaveFailure();
    if (notice == eSaveNotice::kInGame) {
        ShowOkMessage(sOkMessage{title, text, eMessageText::kLiteral});
        return;
    }
    LOG_WARN("%s: %s", title.c_str(), text.c_str());
    ShowMessageBox(text, title, eMessageBoxIcon::kWarning);
}

} // namespace

void SetUpProfileDefaults() { cProfileManager::Instance()->SetDefaultWindowed(true); }

bool InitGameProfiles() {
    return cProfileManager::Instance()->Init(&CreateGameProfile, nullptr, kGameProfileVersion,
                                             kGameProfileSecondNumber);
}

bool SaveCurrentProgress(eSaveNotice notice) {
    return SaveProgressOf(cProfileManager::Instance()->GetCurrentProfile(), notice);
}

bool SaveProgressOf(cProfile* profile, eSaveNotice notice) {
    // True here means that nothing failed, not that a file was written: an invalid profile is
    // skipped the same way as null.
    if (!profile || !profile->IsValid())
        return true;
    if (profile->Save())
        return true;
    TellSaveFailed(notice);
    return false;
}

bool SaveProfileListOrTell(eSaveNotice notice) {
    if (cProfileManager::Instance()->SaveProfileList())
        return true;
    TellSaveFailed(notice);
    return false;
}

std::string NothingCanBeSavedText(const std::string& folder, const std::string& why) {
    // Building the text already counts as telling, so the caller has to show it.
    SaveFailureTold() = true;
    return "Nothing can be saved in this run: neither your progress nor your settings.\n\nThe folder\n" +
           (folder.empty() ? std::string("(no home folder is known)") : folder) + "\ncannot be used: " + why +
           ".\n\nYou can play, but nothing you do is kept.";
}

void ResetSaveNotices() { SaveFailureTold() = false; }
