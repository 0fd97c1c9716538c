/*
 * Tests how the player starts, fades, limits and releases music and effects, and how the volume
 * settings, the application's active state and a missing device change what is heard. The fixture
 * writes tones into a temporary folder and opens it as a resource file. Sound is moved on through
 * a loopback device: Play returns the 16-bit samples of the given number of seconds, and the tests
 * measure their peak or the strength of one frequency. A source that has stopped can still be
 * counted until ReleaseFinished collects it, so tests play, release and then count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundPlayer.h"
#include "engine/sound/SoundResource.h"
#include "engine/sound/SoundSource.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/TestSupport.h"
#include "engine/application/Win32Application.h"
#include "tests/support/LogCapture.h"

using namespace soundtest;

namespace {

// Sound files in a folder opened as a resource file, one tone per name.
class SoundPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        // Singletons left by an earlier test go first, so the manager below is built anew for this
        // one.
        SingletoneBase::DestroyAll();
        m_log.Clear();
        m_log.Listen();
        test::MakeDirs(m_dir / "sounds");
        // Music and effects are mixed into one output, and the two pitches, 440 and 660 Hz, let a
        // test measure them apart.
        WriteTone("a440.wav", 440.0, 3.0, false);
        WriteTone("b660.ogg", 660.0, 3.0, true);
        WriteTone("short.wav", 440.0, 0.5, false);
        // Named .wav, holding Ogg: the bytes decide, Ogg is tried first.
        WriteTone("mislabelled.wav", 660.0, 0.5, true);
        // The file exists, so its handle is valid, but no reader can be made from these bytes.
        test::WriteFile(m_dir / "sounds/broken.vag", std::string(100, 'v'));
        // The manager registers the "sound" type before the files are opened.
        cSoundManager::Instance()->SetMusicVolume(100);
        // With both volumes full, a measured level shows the fade alone.
        cSoundManager::Instance()->SetEffectVolume(100);
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("sounds"));
    }
    // TearDown runs before the fixture's members are destroyed, so the singletons go while the
    // device and the folder still exist.
    void TearDown() override { SingletoneBase::DestroyAll(); }

    void WriteTone(const std::string& name, double hertz, double seconds, bool ogg) {
        // The tones peak at 16000, the figure the tests divide by to read a level between 0 and 1.
        const std::vector<int16_t> tone = Tone16(kRate, 1, seconds, hertz, 16000.0);
        test::WriteFile(m_dir / ("sounds/" + name), ogg ? soundfix::EncodeOgg(tone, 1, kRate, 0.6f)
                                          : soundfix::MakeWav(soundfix::WavLayout(), Bytes(tone)));
    }

    cSoundPlayer* Player() { return cSoundPlayer::Instance(); }
    cSoundManager* Manager() { return cSoundManager::Instance(); }

    test::LogCapture m_log;
    test::TempDir m_dir;
    // Built from m_dir's path and so declared after it. Members are destroyed in reverse order,
    // which ends this one before the folder.
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    LoopbackSound m_device;
};

TEST_F(SoundPlayerTest, SoundsLoadByContentAndBadOnesPlayNothing) {
    cSoundHandle wav("a440"), ogg("b660"), mislabelled("mislabelled"), broken("broken"), none("missing");
    ASSERT_TRUE(wav && ogg && mislabelled && broken);
    // A missing file gives an empty handle, unlike a broken one, whose handle is valid but has no
    // reader. The player must ignore both without making a source.
    EXPECT_FALSE(none);
    EXPECT_EQ(wav->GetReader()->GetFormat()->samplesPerSec, 44100u);
    EXPECT_EQ(mislabelled->GetReader()->GetDataSize(), 44100u); // 0.5 s of 16-bit mono
    EXPECT_EQ(broken->GetReader(), nullptr);
    EXPECT_FALSE(broken->CanCompress());

    Player()->PlayEffect(broken);
    Player()->PlayEffect(none);
    Player()->PlayMusic(broken, 1.1f, 1.0f, true);
    EXPECT_EQ(Player()->GetEffectCount(), 0u);
    EXPECT_EQ(Player()->GetMusicCount(), 0u);
    EXPECT_FALSE(Player()->IsEffectPlaying(broken));
    EXPECT_FALSE(Player()->IsEffectPlaying(none));
    EXPECT_EQ(Manager()->GetSourceCount(), 0u);
}

TEST_F(SoundPlayerTest, FinishedEffectsAreReleasedAndTheirSoundUnloads) {
    cSoundHandle sound("short");
    // A raw pointer adds no reference, so the count can be followed down to 0 after the handle is
    // reset.
    cSoundResource* resource = sound.Get();
    Player()->PlayEffect(sound);
    Player()->PlayEffect(sound, false, 0.0f, 0.5f);
    EXPECT_TRUE(Player()->IsEffectPlaying(sound));
    EXPECT_EQ(resource->GetRefCount(), 3); // the handle and two sources
    // After 0.4 s of a 0.5 s sound both effects are still running, and ReleaseFinished must keep
    // them.
    m_device.Play(0.4);
    Player()->ReleaseFinished();
    EXPECT_EQ(Player()->GetEffectCount(), 2u);
    m_device.Play(0.4); // the half second has run out and an update has seen it
    Player()->ReleaseFinished();
    EXPECT_FALSE(Player()->IsEffectPlaying(sound));
    EXPECT_EQ(Player()->GetEffectCount(), 0u);
    EXPECT_EQ(Manager()->GetSourceCount(), 0u);
    sound.Reset();
    EXPECT_EQ(resource->GetRefCount(), 0);
    EXPECT_EQ(resource->GetReader(), nullptr); // unloaded with the last reference
}

TEST_F(SoundPlayerTest, StoppingALoopingEffectFadesItOutThenReleasesIt) {
    cSoundHandle sound("short");
    Player()->PlayEffect(sound, true);
    const std::vector<int16_t> before = m_device.Play(1.0); // looped past its end
    // The sound lasts 0.5 s, so samples from kRate / 2 on can only come from a repeat.
    EXPECT_GT(Peak(before, kRate / 2, before.size()), 15990);
    Player()->StopEffect(sound, 0.4f);
    const std::vector<int16_t> fading = m_device.Play(0.4);
    // Sample kRate / 5 is 0.2 s, halfway through the 0.4 s fade, so the level is near 0.5. The
    // 1000 samples before it hold about ten periods of the tone, enough to catch its peak.
    EXPECT_NEAR(Peak(fading, kRate / 5 - 1000, kRate / 5) / 16000.0, 0.5, 0.01);
    EXPECT_TRUE(Player()->IsEffectPlaying(sound));
    // The fade's time is up, but the source plays on until an update stops it; two steps at most
    // are allowed for that.
    for (int i = 0; i < 2 && Player()->IsEffectPlaying(sound); ++i)
        m_device.Step(0.2);
    Player()->ReleaseFinished();
    EXPECT_EQ(Player()->GetEffectCount(), 0u);
    // An empty handle must be accepted and do nothing.
    Player()->StopEffect(cSoundHandle(), 1.0f);
}

// A caller that starts effects without end (a script's loop) gets as many
// as can sound at once; the rest are dropped with one line, and effects play
// again once the finished ones are given back.
TEST_F(SoundPlayerTest, EffectsPlayingAtOnceAreBounded) {
    cSoundHandle sound("short"), other("a440");
    const size_t asked = cSoundPlayer::kMaxEffects + 300;
    // The 3 s and the 0.5 s sound take turns, so half of the accepted effects are short. Once
    // those have ended, the count falls to kMaxEffects / 2.
    for (size_t i = 0; i < asked; ++i)
        Player()->PlayEffect(i % 2 ? sound : other);
    EXPECT_EQ(Player()->GetEffectCount(), cSoundPlayer::kMaxEffects);
    EXPECT_EQ(Manager()->GetSourceCount(), cSoundPlayer::kMaxEffects);
    EXPECT_EQ(m_log.Count("effects are playing already"), 1);
    m_device.Play(0.8); // the short ones have ended
    Player()->ReleaseFinished();
    EXPECT_EQ(Player()->GetEffectCount(), cSoundPlayer::kMaxEffects / 2);
    Player()->PlayEffect(sound);
    EXPECT_EQ(Player()->GetEffectCount(), cSoundPlayer::kMaxEffects / 2 + 1);
    EXPECT_TRUE(Player()->IsEffectPlaying(sound));
    // Fills the places that were freed and runs into the limit a second time, which must not log
    // the message again.
    for (size_t i = 0; i < asked; ++i)
        Player()->PlayEffect(other);
    EXPECT_EQ(Player()->GetEffectCount(), cSoundPlayer::kMaxEffects);
    EXPECT_EQ(m_log.Count("effects are playing already"), 1) << "logged once";
}

TEST_F(SoundPlayerTest, MusicFadesInAndAnotherTrackReplacesItAtOnce) {
    cSoundHandle first("a440"), second("b660");
    PlayMusic(first);
    cSoundSource* a = Player()->GetCurrentMusic();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetState(), cSoundSource::kFadingIn);
    EXPECT_TRUE(a->IsMusic());
    const std::vector<int16_t> in = m_device.Play(1.2);
    const size_t w = kRate / 5;
    // Each window is 0.2 s, and the peak at its end follows a straight one-second rise: 0.2 after
    // the first, 0.4 after the second, 1.0 after the fifth.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(Peak(in, (i + 1) * w - 1000, (i + 1) * w) / 16000.0, 0.2 * (i + 1), 0.01) << i;

    PlayMusic(first); // already playing: nothing changes
    EXPECT_EQ(Player()->GetCurrentMusic(), a);
    EXPECT_EQ(Player()->GetMusicCount(), 1u);

    PlayMusic(second);
    EXPECT_TRUE(a->IsStopped()); // silent at once, no cross-fade
    cSoundSource* b = Player()->GetCurrentMusic();
    ASSERT_NE(b, a);
    const std::vector<int16_t> out = m_device.Play(1.2);
    // The 4410 samples are 0.1 s, which holds 44 whole periods of 440 Hz and 66 of 660 Hz, so
    // neither tone leaks into the other's measurement. The new track rises by 0.2 a window, and
    // std::min keeps the sixth at 1.0 where the formula gives 1.2.
    for (int i = 0; i < 6; ++i) {
        const size_t end = (i + 1) * w;
        EXPECT_LT(ToneAmplitude(out, end - 4410, end, 440.0), 30.0) << i;
        EXPECT_NEAR(ToneAmplitude(out, end - 4410, end, 660.0) / 16000.0, std::min(0.2 * (i + 1), 1.0), 0.02) << i;
    }
    // The replaced track was released by the call that replaced it or the next one.
    Player()->ReleaseFinished();
    EXPECT_EQ(Player()->GetMusicCount(), 1u);
    EXPECT_EQ(Manager()->GetSourceCount(), 1u);
}

TEST_F(SoundPlayerTest, FadedOutMusicIsReleasedOnceStoppedAndNotRestarted) {
    cSoundHandle track("a440");
    PlayMusic(track);
    m_device.Play(1.2);
    FadeOutMusic(0.3f);
    // Neither a restart nor a second source may come of this call, and the fade has to run on to
    // its end.
    PlayMusic(track); // fading out still counts as playing
    EXPECT_EQ(Player()->GetMusicCount(), 1u);
    Player()->ReleaseFinished();
    EXPECT_EQ(Player()->GetMusicCount(), 1u);
    // The fade takes 0.3 s and an update must then notice its end, so the loop allows up to 0.8 s
    // in steps of 0.2.
    for (int i = 0; i < 4 && Player()->GetMusicCount() > 0; ++i) {
        m_device.Play(0.2);
        Player()->ReleaseFinished();
    }
    EXPECT_EQ(Player()->GetMusicCount(), 0u);
    EXPECT_EQ(Manager()->GetSourceCount(), 0u);
}

// Music is kept where an effect would be collected: after the track runs out, GetCurrentMusic
// still returns its stopped source. It is the next PlayMusic that marks it for release.
TEST_F(SoundPlayerTest, MusicThatEndsByItselfStaysUntilTheNextTrack) {
    cSoundHandle shortTrack("short"), next("a440");
    // The last argument turns looping off, so the 0.5 s track ends within the 1.0 s played next.
    Player()->PlayMusic(shortTrack, 1.1f, 1.0f, false);
    m_device.Play(1.0);
    EXPECT_TRUE(Player()->GetCurrentMusic()->IsStopped());
    Player()->ReleaseFinished();
    EXPECT_EQ(Player()->GetMusicCount(), 1u);
    cSoundSource* ended = Player()->GetCurrentMusic();
    PlayMusic(shortTrack); // it has stopped, so it starts again in a new source
    EXPECT_NE(Player()->GetCurrentMusic(), ended);
    EXPECT_TRUE(Player()->GetCurrentMusic()->IsPlaying());
    Player()->ReleaseFinished(); // the ended one is now marked and goes
    EXPECT_EQ(Player()->GetMusicCount(), 1u);
    PlayMusic(next);
    Player()->ReleaseFinished();
    EXPECT_EQ(Player()->GetMusicCount(), 1u);
    EXPECT_EQ(Manager()->GetSourceCount(), 1u);
}

TEST_F(SoundPlayerTest, VolumesFollowTheSettings) {
    // The settings' default 0.7 is 70 percent.
    SingletoneBase::DestroyAll();
    // The full volumes from SetUp went with the old singletons, so the manager built by the next
    // line starts from the default settings.
    cConfig::Instance();
    EXPECT_FLOAT_EQ(Manager()->GetChannelVolume(true), 0.7f);
    EXPECT_FLOAT_EQ(Manager()->GetChannelVolume(false), 0.7f);
    // The resource manager was destroyed as well, so the folder is opened again, after the sound
    // manager exists.
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("sounds"));

    cSoundHandle track("a440"), effect("b660");
    Player()->PlayMusic(track, 1.1f, 1.0f, true);
    Player()->PlayEffect(effect, true);
    m_device.Play(1.2);
    std::vector<int16_t> out = m_device.Play(0.4);
    EXPECT_NEAR(ToneAmplitude(out, 0, out.size(), 440.0) / 16000.0, 0.7, 0.01);
    EXPECT_NEAR(ToneAmplitude(out, 0, out.size(), 660.0) / 16000.0, 0.7, 0.02);

    // Writing the setting reaches the playing sources at once.
    cConfig::Instance()->SetString("music_volume", "0.7");
    EXPECT_FLOAT_EQ(Manager()->GetChannelVolume(true), 0.7f); // same text again: same result
    cConfig::Instance()->SetString("sound_volume", "0.25");
    out = m_device.Play(0.4);
    // Measuring starts 0.1 s in, which leaves out the moment of the change. The music must keep
    // its 0.7 while the effect drops to 0.25.
    EXPECT_NEAR(ToneAmplitude(out, kRate / 10, out.size(), 440.0) / 16000.0, 0.7, 0.01);
    EXPECT_NEAR(ToneAmplitude(out, kRate / 10, out.size(), 660.0) / 16000.0, 0.25, 0.01);
    // The setting is rewritten with six decimals, so 0.25 reads back as 0.250000.
    EXPECT_EQ(cConfig::Instance()->GetString("music_volume"), "0.700000");
    EXPECT_EQ(cConfig::Instance()->GetString("sound_volume"), "0.250000");
    EXPECT_TRUE(cConfig::Instance()->IsSavedKey("music_volume"));
    EXPECT_TRUE(cConfig::Instance()->IsSavedKey("sound_volume"));
}

// Each text goes in two ways, as a setting present when the manager is built and as a change while
// it runs, and both must save the same result.
TEST_F(SoundPlayerTest, SettingsReadAtStartUpAndSavedAsTheyWereRead) {
    // Volumes are kept in whole percent: 0.123 becomes 12 percent and is saved as 0.120000, and
    // 0.006 rounds up to 1 percent. In double arithmetic 0.29 * 100 falls just below 29, so
    // cutting off the fraction would give 28. 1e39 is more than a float can hold and still has to
    // clamp to 1.
    const struct {
        const char* text;
        float volume;
        const char* saved;
    } cases[] = {
        {"0.7", 0.7f, "0.700000"},
        {"0.700000", 0.7f, "0.700000"},
        {"0.9", 0.9f, "0.900000"},
        {"0.29", 0.29f, "0.290000"},
        {"0.123", 0.12f, "0.120000"},
        {"0.006", 0.01f, "0.010000"},
        {"0", 0.0f, "0.000000"},
        {"1", 1.0f, "1.000000"},
        // Out of range: clamped; not a number: the default.
        {"2.5", 1.0f, "1.000000"},
        {"-3", 0.0f, "0.000000"},
        {"1e39", 1.0f, "1.000000"},
        {"inf", 1.0f, "1.000000"},
        {"-inf", 0.0f, "0.000000"},
        {"nan", 0.7f, "0.700000"},
        {"-nan", 0.7f, "0.700000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SingletoneBase::DestroyAll();
        // Both settings are written before Manager() is first called in this round, so the new
        // manager starts from them.
        cConfig::Instance()->SetString("music_volume", c.text);
        cConfig::Instance()->SetString("sound_volume", c.text);
        EXPECT_FLOAT_EQ(Manager()->GetChannelVolume(true), c.volume);
        EXPECT_FLOAT_EQ(Manager()->GetChannelVolume(false), c.volume);
        EXPECT_EQ(cConfig::Instance()->GetString("music_volume"), c.saved);
        // Written while running, the same.
        cConfig::Instance()->SetString("sound_volume", "0.5");
        // With 0.5 written in between, the text checked below must come from this write and not
        // from the start.
        cConfig::Instance()->SetString("sound_volume", c.text);
        EXPECT_EQ(cConfig::Instance()->GetString("sound_volume"), c.saved);
    }
}

TEST_F(SoundPlayerTest, UnloadedSoundsLeaveNoFileOpen) {
    // On Linux this folder has one entry for each open descriptor. The listing's own descriptor is
    // in every count alike and cancels out when two counts are compared.
    auto openFiles = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    const size_t before = openFiles();
    for (int round = 0; round < 3; ++round) {
        // Five names give four open files, since broken has no reader. held is destroyed at the
        // end of the round, so a file left open would push the next round's count above before +
        // 4.
        std::vector<cSoundHandle> held;
        for (const char* name : {"a440", "b660", "short", "mislabelled", "broken"})
            held.emplace_back(name);
        for (const cSoundHandle& sound : held)
            ASSERT_TRUE(sound);
        // Loaded, each good sound reads through its own open file.
        EXPECT_EQ(openFiles(), before + 4);
    }
    EXPECT_EQ(openFiles(), before);
}

// Follows a volume from percent to saved text and back. If one of the 101 values came back
// changed, that volume would shift after being saved and loaded.
TEST(SoundVolumes, EverySavedPercentReadsBackAsItself) {
    for (int percent = 0; percent <= 100; ++percent) {
        const std::string saved = FloatToText(static_cast<float>(percent / 100.0));
        EXPECT_EQ(cSoundManager::VolumePercent(TextToFloat(saved)), percent) << saved;
    }
}

TEST_F(SoundPlayerTest, InactiveApplicationPausesEverythingAndReactivationResumesWhatPlayed) {
    cSoundHandle track("a440"), effect("b660"), shortOne("short");
    PlayMusic(track);
    Player()->PlayEffect(effect, true);
    Player()->PlayEffect(shortOne);
    m_device.Play(1.2); // the short effect has ended, the others play
    // Stopped before the pause, so reactivation must not bring this effect back.
    Player()->StopEffect(shortOne, 0.0f);

    cWin32Application::Instance()->NotifyActive(false);
    const std::vector<int16_t> silent = m_device.Play(1.0);
    EXPECT_LE(Peak(silent, kRate / 20, silent.size()), 1);
    cSoundSource* music = Player()->GetCurrentMusic();
    const cSoundSource::State state = music->GetState();
    EXPECT_TRUE(music->IsPaused());
    // A paused source still counts as playing, so IsPlaying does not tell whether it can be heard.
    EXPECT_TRUE(music->IsPlaying());
    const float at = music->GetPosition();

    EXPECT_EQ(music->GetState(), state); // updates leave paused sources alone
    cWin32Application::Instance()->NotifyActive(true);
    const std::vector<int16_t> out = m_device.Play(0.6);
    EXPECT_NEAR(ToneAmplitude(out, kRate / 10, out.size(), 440.0) / 16000.0, 1.0, 0.02);
    EXPECT_NEAR(ToneAmplitude(out, kRate / 10, out.size(), 660.0) / 16000.0, 1.0, 0.03);
    // The position was read during the pause, so it may have gained just the 0.6 s played since:
    // the track goes on from where it was and does not start over.
    EXPECT_NEAR(music->GetPosition() - at, 0.6f, 0.01f);
    Player()->ReleaseFinished();
    EXPECT_FALSE(Player()->IsEffectPlaying(shortOne));
    EXPECT_TRUE(Player()->IsEffectPlaying(effect));
}

TEST_F(SoundPlayerTest, SoundsStartedWhileInactiveWaitForReactivation) {
    // The application goes inactive before the source exists, so the effect has to take on the
    // pause as it starts.
    cWin32Application::Instance()->NotifyActive(false);
    cSoundHandle effect("b660");
    Player()->PlayEffect(effect, true);
    const std::vector<int16_t> silent = m_device.Play(0.6);
    EXPECT_LE(Peak(silent, 0, silent.size()), 1);
    EXPECT_TRUE(Player()->IsEffectPlaying(effect));
    cWin32Application::Instance()->NotifyActive(true);
    const std::vector<int16_t> out = m_device.Play(0.6);
    EXPECT_NEAR(ToneAmplitude(out, kRate / 10, out.size(), 660.0) / 16000.0, 1.0, 0.03);
}

TEST_F(SoundPlayerTest, WithoutADeviceTheGameRunsSilently) {
    SingletoneBase::DestroyAll();
    m_log.Clear();
    m_log.Listen();
    // The old manager is gone by now, so the one built on the next line meets this device, which
    // reports failure.
    LoopbackSound none(false);
    EXPECT_FALSE(Manager()->IsDeviceOk());
    ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("sounds"));
    cSoundHandle track("a440"), effect("short");
    PlayMusic(track);
    Player()->PlayEffect(effect, true, 0.5f);
    EXPECT_TRUE(Player()->IsEffectPlaying(effect));
    // Without a device even a looping effect stops at the next update, and ReleaseFinished then
    // collects it, so effects do not pile up.
    none.Step(0.2);
    Player()->ReleaseFinished();
    EXPECT_FALSE(Player()->IsEffectPlaying(effect));
    EXPECT_EQ(Player()->GetEffectCount(), 0u);
    // The music stays current but stopped, as it does after a track that ended by itself.
    EXPECT_TRUE(Player()->GetCurrentMusic()->IsStopped());
    const std::vector<std::string> errors = m_log.Matching("Error:");
    // The failure is reported once, not again for each sound that is started.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cSoundImpl: Error!! Unable Initialize sound device!"), std::string::npos);
}

} // namespace
