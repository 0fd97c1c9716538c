/*
 * Plays generated tones through the sound manager into a loopback device and measures the samples
 * that come out. A test wraps a tone in a reader, has the manager make a source for it, starts the
 * source and lets the device run; Play both mixes and updates at 0.2 s intervals, Step runs an
 * update, and Render mixes without one. Fades, refills and stops take effect in those updates, so
 * expected levels and states depend on how many have run. Peaks, RMS values and positions are then
 * compared with figures worked out from the tone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "engine/sound/WavFormatReader.h"
#include "tests/support/LogCapture.h"

using namespace soundtest;

namespace {

class SoundSourceTest : public testing::Test {
protected:
    void SetUp() override {
        SingletoneBase::DestroyAll();
        m_log.Clear();
        m_log.Listen();
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // The manager is fetched anew on each call, since the singletons are destroyed around a test
    // and once within one.
    cSoundManager* Manager() { return cSoundManager::Instance(); }

    // Returns a plain pointer to a reader that m_readers owns. Growth of the vector moves only the
    // owning pointers, so readers returned earlier stay where they are. If the probe refused the
    // data, the result would be null.
    cSoundFormatReader* Wav(const std::string& pcm, uint32_t rate, uint16_t bits) {
        soundfix::WavLayout layout;
        layout.rate = rate;
        layout.bits = bits;
        const std::string bytes = soundfix::MakeWav(layout, pcm);
        cOwnedPtr<cStream> stream(new cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
        m_readers.emplace_back(cWavFormatReader::Probe(stream));
        return m_readers.back().get();
    }
    // A mono 16-bit 440 Hz tone of the given length at amplitude 16000.
    cSoundFormatReader* Tone(double seconds) { return Wav(Bytes(Tone16(kRate, 1, seconds, 440.0, 16000.0)), kRate, 16); }
    // Sources made here follow SetEffectVolume, so tests that measure levels set that volume
    // first.
    cSoundSource* Effect(cSoundFormatReader* reader) { return Manager()->CreateSourceForReader(reader, reader, false); }

    // Peak of the last 1000 samples of each 0.2 s window: past the gain ramp
    // the mixer puts between two settings.
    static std::vector<double> WindowLevels(const std::vector<int16_t>& out, double full) {
        std::vector<double> levels;
        const size_t window = kRate / 5;
        for (size_t start = 0; start + window <= out.size(); start += window)
            levels.push_back(Peak(out, start + window - 1000, start + window) / full);
        return levels;
    }

    test::LogCapture m_log;
    LoopbackSound m_device;
    // TearDown destroys the singletons before the fixture's members go, so the readers outlive the
    // manager whose sources read from them.
    std::vector<std::unique_ptr<cSoundFormatReader>> m_readers;
};

TEST_F(SoundSourceTest, ToneComesOutAtItsLevelAndPitch) {
    Manager()->SetEffectVolume(100);
    cSoundSource* source = Effect(Tone(2.0));
    source->Play(0.0f);
    const std::vector<int16_t> out = m_device.Play(1.0);
    // Skip the first 0.1 s (mixer latency and start ramp).
    const size_t begin = kRate / 10, end = out.size();
    EXPECT_NEAR(Peak(out, begin, end), 16000, 3);
    // A sine of amplitude 16000 has an RMS of 16000 / sqrt(2), about 11314. Checking it beside the
    // peak catches gaps and distortion that leave the peak alone.
    EXPECT_NEAR(Rms(out, begin, end), 16000 / std::sqrt(2.0), 20.0);
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
        crossings += (out[i - 1] < 0) != (out[i] < 0);
    const double seconds = static_cast<double>(end - begin) / kRate;
    // A sine changes sign twice in a cycle, so 440 Hz gives about 880 crossings a second, halved
    // here.
    EXPECT_NEAR(crossings / seconds / 2.0, 440.0, 2.0);
}

TEST_F(SoundSourceTest, ChannelVolumeScalesTheOutput) {
    struct Case {
        int percent;
        double expected;
    } cases[] = {{70, 0.7}, {25, 0.25}, {0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Manager()->SetEffectVolume(c.percent);
        cSoundSource* source = Effect(Tone(1.0));
        source->Play(0.0f);
        const std::vector<int16_t> out = m_device.Play(0.6);
        EXPECT_NEAR(Peak(out, kRate / 10, out.size()) / 16000.0, c.expected, 0.002);
        // Released before the next round, or this tone would still be playing and add to the next
        // measurement.
        Manager()->ReleaseSource(source);
    }
}

TEST_F(SoundSourceTest, VolumeChangeReachesPlayingSources) {
    Manager()->SetEffectVolume(100);
    cSoundSource* source = Effect(Tone(3.0));
    source->Play(0.0f);
    m_device.Play(0.4);
    Manager()->SetEffectVolume(50);
    const std::vector<int16_t> out = m_device.Play(0.4);
    // The first 0.1 s is skipped because it holds the ramp from the old gain to the new one.
    EXPECT_NEAR(Peak(out, kRate / 10, out.size()) / 16000.0, 0.5, 0.002);
    EXPECT_FLOAT_EQ(source->GetCurrentGain(), 0.5f);
}

TEST_F(SoundSourceTest, FadeInRisesInSoundThreadSteps) {
    Manager()->SetEffectVolume(100);
    cSoundSource* source = Effect(Tone(3.0));
    source->Play(1.0f);
    EXPECT_EQ(source->GetState(), cSoundSource::kFadingIn);
    const std::vector<double> levels = WindowLevels(m_device.Play(1.4), 16000.0);
    // Each 0.2 s update raises the gain by a fifth; the step after the fade
    // ran out settles on the volume and the source plays on.
    const double expected[] = {0.2, 0.4, 0.6, 0.8, 1.0, 1.0, 1.0};
    // 1.4 s make seven windows. The first already stands at 0.2, not at 0, because the update
    // comes before the samples of its window are mixed.
    ASSERT_EQ(levels.size(), std::size(expected));
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(levels[i], expected[i], 0.01) << "window " << i;
    EXPECT_EQ(source->GetState(), cSoundSource::kPlaying);
}

TEST_F(SoundSourceTest, FadeOutFallsAndStops) {
    Manager()->SetEffectVolume(100);
    cSoundSource* source = Effect(Tone(3.0));
    source->SetVolume(0.5f);
    source->Play(0.0f);
    m_device.Play(0.2);
    source->Stop(0.8f);
    EXPECT_EQ(source->GetState(), cSoundSource::kFadingOut);
    const std::vector<double> levels = WindowLevels(m_device.Play(0.8), 16000.0);
    // The gain is the volume times the share of the fade that is left: after the first step 0.5 *
    // 0.6 / 0.8 = 0.375, then 0.125 less with each further step.
    const double expected[] = {0.375, 0.25, 0.125, 0.0};
    ASSERT_EQ(levels.size(), std::size(expected));
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(levels[i], expected[i], 0.01) << "window " << i;
    // A step that finds the fade run out stops the source and frees its voice
    // (float steps may leave a sliver of the fade for one more step).
    for (int i = 0; i < 2 && !source->IsStopped(); ++i)
        m_device.Step(0.2);
    EXPECT_TRUE(source->IsStopped());
    EXPECT_FALSE(source->HasVoice());
}

TEST_F(SoundSourceTest, StopDuringFadeInContinuesFromTheReachedLevel) {
    Manager()->SetEffectVolume(100);
    cSoundSource* source = Effect(Tone(3.0));
    source->Play(1.0f);
    m_device.Play(0.4); // two steps: fade remaining 0.6 of 1.0
    source->Stop(0.5f);
    EXPECT_EQ(source->GetState(), cSoundSource::kFadingOut);
    // remaining = 0.5 * (1 - 0.6 / 1.0) = 0.2 of 0.5: the next step takes it to 0.
    const std::vector<double> levels = WindowLevels(m_device.Play(0.2), 16000.0);
    ASSERT_EQ(levels.size(), 1u);
    // A fade that started again from full volume would still be at (0.5 - 0.2) / 0.5 = 0.6 here.
    EXPECT_NEAR(levels[0], 0.0, 0.002);
    m_device.Step(0.2);
    EXPECT_TRUE(source->IsStopped());
}

TEST_F(SoundSourceTest, TinyFadesStopAtOnce) {
    // Zero, very short and negative fades must stop the source inside the Stop call itself: no
    // device update runs before the checks.
    for (float fade : {0.0f, 0.0001f, -1.0f}) {
        SCOPED_TRACE(fade);
        cSoundSource* source = Effect(Tone(2.0));
        source->Play(0.0f);
        source->Stop(fade);
        EXPECT_TRUE(source->IsStopped());
        EXPECT_FALSE(source->HasVoice());
        Manager()->ReleaseSource(source);
    }
}

TEST_F(SoundSourceTest, ShortSoundQueuesWhatItHasAndStopsAfterTheLastBuffer) {
    Manager()->SetEffectVolume(100);
    cSoundSource* source = Effect(Tone(2.5));
    source->Play(0.0f);
    EXPECT_EQ(source->GetQueuedCount(), 3); // 1 s, 1 s and the last half second
    const std::vector<int16_t> out = m_device.Play(2.6);
    EXPECT_TRUE(source->IsPlaying()); // the last buffer ran out after the last update
    // The third buffer covers 2.0 to 2.5 s. The 100 samples left out on either side of its end
    // allow for the mixer's delay, after which the output must be silent.
    EXPECT_GT(Peak(out, kRate * 2, kRate * 2 + kRate / 2 - 100), 15990);
    EXPECT_LE(Peak(out, kRate * 2 + kRate / 2 + 100, out.size()), 1);
    m_device.Step(0.2);
    EXPECT_TRUE(source->IsStopped());
    EXPECT_FALSE(source->HasVoice());
}

TEST_F(SoundSourceTest, LoopingSoundPlaysAcrossItsEnd) {
    Manager()->SetEffectVolume(100);
    cSoundSource* source = Effect(Tone(0.5));
    source->SetLoop(true);
    source->Play(0.0f);
    // Four seconds go beyond the three buffers that can be queued at the start, so the loop must
    // also hold while later buffers are refilled.
    const std::vector<int16_t> out = m_device.Play(4.0);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GT(Peak(out, out.size() - kRate / 5, out.size()), 15990);
    // 440 Hz fits the half second exactly, so the wrap is seamless.
    EXPECT_NEAR(Rms(out, kRate / 10, out.size()), 16000 / std::sqrt(2.0), 20.0);
}

TEST_F(SoundSourceTest, LoopingEmptySoundStopsInsteadOfSpinning) {
    cSoundSource* source = Effect(Wav("", kRate, 16));
    source->SetLoop(true);
    source->Play(0.0f);
    // An empty sound gives no bytes even when looping, so nothing is queued, and the next update
    // takes the empty queue as the end.
    EXPECT_EQ(source->GetQueuedCount(), 0);
    m_device.Step(0.2);
    EXPECT_TRUE(source->IsStopped());
}

TEST_F(SoundSourceTest, PositionFollowsTheMixedSamples) {
    cSoundSource* source = Effect(Tone(3.0));
    source->Play(0.0f);
    m_device.Play(1.6);
    EXPECT_NEAR(source->GetPosition(), 1.6f, 0.005f);
    source->Stop(0.0f);
    // Stopping must keep the position that was reached, although the voice and its queue are gone.
    EXPECT_NEAR(source->GetPosition(), 1.6f, 0.005f);

    // Stopped just after a buffer ran out and before an update unqueued it:
    // the played buffer is counted once.
    source->Play(0.0f);
    // Mixes 1.1 s with no update, so the finished first buffer is still in the queue. The position
    // is that 1 s plus 0.1 s in the second buffer; counting the finished one twice would give 2.1.
    // The result also shows that Play started again from 0.
    m_device.Render(kRate + kRate / 10);
    EXPECT_NEAR(source->GetPosition(), 1.1f, 0.005f);
    source->Stop(0.0f);
    EXPECT_NEAR(source->GetPosition(), 1.1f, 0.005f);
}

TEST_F(SoundSourceTest, SourcesOfOneSoundKeepTheirOwnPositions) {
    cSoundFormatReader* reader = Tone(3.0);
    cSoundSource* first = Effect(reader);
    first->Play(0.0f);
    m_device.Play(1.2);
    cSoundSource* second = Effect(reader);
    second->Play(0.0f);
    m_device.Play(0.6);
    // Both sources use the same reader, but the first has run for 1.2 + 0.6 s and the second only
    // for the last 0.6 s.
    EXPECT_NEAR(first->GetPosition(), 1.8f, 0.005f);
    EXPECT_NEAR(second->GetPosition(), 0.6f, 0.005f);
}

// Refills of voices with seconds of different sizes share one staging block
// on the refilling thread: each must still queue its own whole second.
TEST_F(SoundSourceTest, SoundsOfDifferentRatesRefillSideBySide) {
    Manager()->SetEffectVolume(100);
    cSoundFormatReader* full = Wav(Bytes(Tone16(kRate, 1, 4.0, 440.0, 8000.0)), kRate, 16);
    cSoundFormatReader* half = Wav(Bytes(Tone16(kRate / 2, 1, 4.0, 1000.0, 8000.0)), kRate / 2, 16);
    cSoundSource* a = Effect(full);
    cSoundSource* b = Effect(half);
    a->Play(0.0f);
    b->Play(0.0f);
    // Past the three buffers queued at the start: these come from refills.
    m_device.Play(2.2);
    const std::vector<int16_t> out = m_device.Play(0.8);
    // The tones differ in frequency so that each source can be measured in the mix. In 0.8 s there
    // are 352 whole cycles of 440 Hz and 800 of 1000 Hz, so neither leaks into the other's figure.
    // Together they peak at 16000 at most, well inside the 16-bit range.
    EXPECT_NEAR(ToneAmplitude(out, 0, out.size(), 440.0), 8000.0, 150.0);
    EXPECT_NEAR(ToneAmplitude(out, 0, out.size(), 1000.0), 8000.0, 150.0);
    // Positions are in seconds of the sound, so both read 3.0 although the second source has
    // consumed half as many samples.
    EXPECT_NEAR(a->GetPosition(), 3.0f, 0.01f);
    EXPECT_NEAR(b->GetPosition(), 3.0f, 0.01f);
}

TEST_F(SoundSourceTest, SourceBeyondThePoolGetsNoVoiceAndStopsAtTheNextUpdate) {
    // Small 8-bit buffers keep 256 voices cheap.
    cSoundFormatReader* reader = Wav(std::string(8000, '\x80'), 8000, 8);
    std::vector<cSoundSource*> sources;
    for (int i = 0; i < cSoundImpl::kMaxVoices + 1; ++i) {
        sources.push_back(Effect(reader));
        sources.back()->SetLoop(true);
        sources.back()->Play(0.0f);
    }
    EXPECT_EQ(Manager()->GetImpl().GetFreeVoiceCount(), 0u);
    cSoundSource* last = sources.back();
    EXPECT_FALSE(last->HasVoice());
    EXPECT_TRUE(last->IsPlaying()); // until the next update finds no voice
    m_device.Step(0.2);
    EXPECT_TRUE(last->IsStopped());
    EXPECT_TRUE(sources.front()->IsPlaying());
    // The last source that did get a voice must not be affected by the failed request that came
    // after it.
    EXPECT_TRUE(sources[cSoundImpl::kMaxVoices - 1]->IsPlaying());
    // A released voice goes to the next source that starts.
    Manager()->ReleaseSource(sources.front());
    last->Play(0.0f);
    EXPECT_TRUE(last->HasVoice());
}

TEST_F(SoundSourceTest, PauseSilencesAndResumeRestartsOnlyActiveSources) {
    Manager()->SetEffectVolume(100);
    cSoundSource* playing = Effect(Tone(3.0));
    cSoundSource* stopped = Effect(Tone(3.0));
    playing->Play(0.0f);
    stopped->Play(0.0f);
    stopped->Stop(0.0f);
    m_device.Play(0.4);
    Manager()->OnActivate(false);
    EXPECT_TRUE(playing->IsPaused());
    // Pausing is kept apart from the state, so a paused source still counts as playing and
    // resuming knows what to restart.
    EXPECT_EQ(playing->GetState(), cSoundSource::kPlaying);
    const std::vector<int16_t> silent = m_device.Play(0.6);
    EXPECT_LE(Peak(silent, kRate / 20, silent.size()), 1);
    const float pausedAt = playing->GetPosition();
    Manager()->OnActivate(true);
    EXPECT_FALSE(playing->IsPaused());
    EXPECT_TRUE(stopped->IsStopped());
    EXPECT_FALSE(stopped->HasVoice());
    const std::vector<int16_t> again = m_device.Play(0.4);
    EXPECT_GT(Peak(again, kRate / 10, again.size()), 15990);
    EXPECT_NEAR(pausedAt, 0.4f, 0.01f);
    // The 0.6 s spent paused are not counted: 0.4 s before the pause and 0.4 s after it give 0.8.
    EXPECT_NEAR(playing->GetPosition(), 0.8f, 0.01f);
}

TEST_F(SoundSourceTest, PausedFadeDoesNotAdvance) {
    Manager()->SetEffectVolume(100);
    cSoundSource* source = Effect(Tone(3.0));
    source->Play(1.0f);
    m_device.Step(0.2);
    source->Pause();
    m_device.Step(0.2);
    m_device.Step(0.2);
    source->Resume();
    const std::vector<double> levels = WindowLevels(m_device.Play(0.2), 16000.0);
    // One step before the pause and one after it make 2 * 0.2 = 0.4. Had the two paused steps
    // counted, the level would be 0.8.
    EXPECT_NEAR(levels[0], 0.4, 0.01);
}

TEST_F(SoundSourceTest, WithoutADeviceOneLineAndSourcesStopSilently) {
    SingletoneBase::DestroyAll();
    m_log.Clear();
    m_log.Listen();
    // Has to exist before the first call to Manager below, which creates the manager that then
    // finds no device.
    LoopbackSound none(false);
    EXPECT_FALSE(Manager()->IsDeviceOk());
    ASSERT_EQ(m_log.lines.size(), 1u);
    EXPECT_NE(m_log.lines[0].find("cSoundImpl: Error!! Unable Initialize sound device!"), std::string::npos);
    cSoundSource* source = Effect(Tone(1.0));
    // A source without a device accepts Play and counts as playing until an update finds that it
    // has no voice, the same path as when the pool is used up.
    source->Play(0.5f);
    EXPECT_TRUE(source->IsPlaying());
    none.Step(0.2);
    EXPECT_TRUE(source->IsStopped());
    EXPECT_NEAR(source->GetPosition(), 0.0f, 1e-6f);
    // Still the one line from initialization: playing and stopping a source must not add more.
    EXPECT_EQ(m_log.lines.size(), 1u);
}

} // namespace
