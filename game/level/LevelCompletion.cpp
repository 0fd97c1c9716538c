#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/ObjectHandles.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundResource.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/progress/GameProfile.h"

// The end of a level: the time graded against the medal times, the cup and
// research points recorded in the player's progress, the milestone awards,
// then the results window; its close hands the level back to its script
// and to the shell.

namespace {

// Every fifth level ends with the script's prelude to a chapter's end.
constexpr int kChapterLength = 5;

bool g_awardShown = false;

// The cup of a medal: gold 4, silver 3, bronze 2, none 1 (passed).
int CupOfMedal(int medal) {
    switch (medal) {
    case 1: return cLocationResult::kGold;
    case 2: return cLocationResult::kSilver;
    case 3: return cLocationResult::kBronze;
    default: return cLocationResult::kPassed;
    }
}

// Adds the award; a new one is shown with then as the window's close handler.
void GrantAward(cGameProfile& profile, int award, const cDelegatePtr& then) {
    if (!profile.AddAward(award))
        return;
    g_awardShown = true;
    if (iAwardWindow* window = cGameSide::Get().awards)
        window->ShowAwardThen(then, award);
}

void PlayCompletionSounds(cGameLevel& level) {
    cSoundPlayer* player = cSoundPlayer::Instance();
    player->FadeOutMusic(0.3f);
    level.PlaySound("level_complete");
    cSoundHandle fanfare;
    fanfare.SetByName("level_complete_snowboard");
    if (fanfare)
        player->PlayEffect(fanfare, false, 0.0f, 1.0f);
}

} // namespace

bool cGameLevel::WasAwardShown() { return g_awardShown; }

void cGameLevel::LevelComplete() {
    // Nothing to win: a level whose script has not finished its start (or
    // lost its goals to a failed one, when "all" of no goals are met), or
    // one the player has left.
    if (m_starting || m_startFailed || GetState() == kDisappear || GetState() == kClosed) {
        LOG_WARN("Level \"%s\": level_complete is refused %s\n", GetName().c_str(),
                 m_starting        ? "while it starts"
                 : m_startFailed   ? "after its script failed to start it"
                                   : "as it closes");
        return;
    }
    g_awardShown = false;
    PlayCompletionSounds(*this);
    if (m_finished) {
        SetFinishedLevel(this);
        return;
    }
    const cGameSide& side = cGameSide::Get();
    const int cup = CupOfMedal(side.hud ? side.hud->GetMedal() : 0);
    const cDelegatePtr showResults = MakeDelegate(this, &cGameLevel::ShowResults);
    if (cGameProfile* profile = side.profile) {
        cLocationResult& entry = profile->m_locationResults[GetName()];
        profile->m_firstCompletedLocation = entry.m_cup == cLocationResult::kNoCup ? m_levelNumber : -1;
        // The best of each: the map opens later locations by the guests
        // counted, so a replay with more guests counts even without a better cup.
        entry.m_cup = std::max<int32_t>(entry.m_cup, cup);
        entry.m_tourists = std::max<int32_t>(entry.m_tourists, side.panel ? side.panel->GetTourists() : 0);
        CheckCompletionAwards(*profile, showResults);
        profile->m_researchPoints += m_location.m_researchPoints[static_cast<size_t>(cup)];
        LOG_MSG("Level complete: %s, cup %i, research points now %i\n", GetName().c_str(), cup,
                profile->m_researchPoints);
    }
    if (side.panel) {
        side.panel->SetFrozen(true);
        side.panel->HideStartButton();
    }
    m_finished = true;
    if (side.results) {
        side.results->BindEvent("on_close", MakeDelegate(this, &cGameLevel::OnResultsClosed));
        side.results->SetLocation(m_location);
        if (!g_awardShown)
            side.results->Show();
    }
    if (side.hud) {
        side.hud->SetIncomeHidden(true);
        side.hud->SetWorkers(0, 0);
    }
    SetFinishedLevel(this);
}

void cGameLevel::CheckCompletionAwards(cGameProfile& profile, const cDelegatePtr& then) {
    for (int32_t award : profile.DueCompletionAwards(cGameProfile::CountGameLocations()))
        GrantAward(profile, award, then);
}

void cGameLevel::ShowResults() {
    if (iResultsWindow* results = cGameSide::Get().results)
        results->Show();
}

void cGameLevel::OnResultsClosed() {
    CallScript(m_levelNumber % kChapterLength != 0 ? "OnLevelComplete" : "OnPreLevelComplete");
    FireEvent("on_level_stop");
}
