#pragma once
// What each input of the game's script and level targets starts from: a
// quiet log and a fresh player, the one the game's side and the profile
// point to. When the input ends, every service goes, and what the input
// made in the scene with them, so nothing reaches into the next input and
// every input replays alone as it ran. The game's random sequence starts
// from the same seed for every input, so drownings, breakdowns and walkers
// come the same way in every run of it.
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "game/level/GameSide.h"
#include "game/progress/GameProfile.h"

class cFuzzPlayer {
public:
    cFuzzPlayer() {
        // The log is a service too: made again for every input, it is quieted each time.
        cLog::Instance()->SetEnabled(false);
        SeedRand(1);
        cGameSide side;
        side.profile = m_profile.get();
        cGameSide::Install(side);
        cGameProfile::s_current = m_profile.get();
    }
    ~cFuzzPlayer() {
        cGameSide::Clear();
        SingletoneBase::DestroyAll();
        cGameProfile::s_current = nullptr;
    }
    cFuzzPlayer(const cFuzzPlayer&) = delete;
    cFuzzPlayer& operator=(const cFuzzPlayer&) = delete;

private:
    std::unique_ptr<cGameProfile> m_profile = std::make_unique<cGameProfile>();
};
