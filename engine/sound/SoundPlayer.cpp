/*
 * Starts and stops effects and music through sources that the sound manager creates and owns in
 * its queues. The player keeps plain pointers to them: effects in one list, music in another with
 * a mark for tracks that are to go. ReleaseFinished hands ended sources back; PlayMusic calls it,
 * PlayEffect does not, so ended effects keep their places until it runs.
 */
#include "engine/sound/SoundPlayer.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"

namespace {
std::atomic<bool> g_playerDestroyed{false};

// With the manager gone there is nothing to do, as its destructor deletes the sources still
// queued.
void Release(cSoundSource* source) {
    if (cSoundManager* manager = cSoundManager::InstanceIfCreated())
        manager->ReleaseSource(source);
}
} // namespace

cSoundPlayer::cSoundPlayer() { g_playerDestroyed.store(false); }

cSoundPlayer::~cSoundPlayer() {
    if (!g_playerDestroyed.load()) {
        for (cSoundSource* source : m_effects)
            Release(source);
    }
    g_playerDestroyed.store(true);
    m_effects.clear();
    // Music sources stay with the manager, which deletes them when it goes.
    m_music.clear();
}

void cSoundPlayer::PlayEffect(const cSoundHandle& sound, bool loop, float fadeIn, float volume) {
    if (!sound)
        return;
    // A caller that starts effects without end (a script's loop) must not
    // make sources without end: each costs memory and every pass of the
    // sound thread.
    if (m_effects.size() >= kMaxEffects) {
        if (!m_dropLogged)
            LOG_WARN("Sound \"%s\" not played: %zu effects are playing already (logged once)",
                     sound->GetName().c_str(), kMaxEffects);
        m_dropLogged = true;
        return;
    }
    cSoundSource* source = cSoundManager::Instance()->CreateSource(sound, false);
    if (!source)
        return;
    source->SetLoop(loop);
    source->SetVolume(volume);
    source->Play(fadeIn);
    m_effects.push_back(source);
}

void cSoundPlayer::PlayMusic(const cSoundHandle& sound, float /*ignoredFade*/, float volume, bool loop) {
    ReleaseFinished();
    if (!sound)
        return;
    // Asking for the track that is already playing leaves it running instead of restarting it.
    for (const MusicEntry& entry : m_music)
        if (entry.source->GetResource() == sound.Get() && entry.source->IsPlaying())
            return;
    // Old tracks stop without a fade but are only marked here; a later ReleaseFinished deletes
    // them once they report being stopped.
    for (MusicEntry& entry : m_music) {
        entry.source->Stop(0.0f);
        entry.releasePending = true;
    }
    cSoundSource* source = cSoundManager::Instance()->CreateSource(sound, true);
    if (!source)
        return;
    source->SetLoop(loop);
    source->SetVolume(volume);
    source->Play(kMusicFadeIn);
    m_music.push_back({source, false});
}

void cSoundPlayer::FadeOutMusic(float seconds) {
    if (m_music.empty())
        return;
    // The last entry is the newest track; PlayMusic has already stopped and marked those before
    // it.
    m_music.back().source->Stop(seconds);
    m_music.back().releasePending = true;
}

void cSoundPlayer::StopEffect(const cSoundHandle& sound, float fadeOut) {
    if (!sound)
        return;
    // One sound may be playing several times over, so the loop goes on to stop every match.
    for (cSoundSource* source : m_effects)
        if (source->GetResource() == sound.Get())
            source->Stop(fadeOut);
}

bool cSoundPlayer::IsEffectPlaying(const cSoundHandle& sound) const {
    if (!sound)
        return false;
    for (cSoundSource* source : m_effects)
        if (source->GetResource() == sound.Get() && source->IsPlaying())
            return true;
    return false;
}

void cSoundPlayer::ReleaseFinished() {
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if (!(*it)->IsPlaying()) {
            Release(*it);
            it = m_effects.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_music.begin(); it != m_music.end();) {
        // Unlike an effect, a track needs the mark as well: one that ends by itself stays listed
        // until PlayMusic or FadeOutMusic marks it.
        if (it->releasePending && it->source->IsStopped()) {
            Release(it->source);
            it = m_music.erase(it);
        } else {
            ++it;
        }
    }
}

// Plays looped at full volume, so the track lasts until it is replaced or faded out.
void PlayMusic(const cSoundHandle& sound) {
    cSoundPlayer* player = cSoundPlayer::Instance();
    player->PlayMusic(sound, player->GetDefaultMusicFade(), 1.0f, true);
}

void FadeOutMusic(float seconds) { cSoundPlayer::Instance()->FadeOutMusic(seconds); }
