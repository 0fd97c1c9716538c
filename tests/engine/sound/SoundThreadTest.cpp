#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "engine/application/Win32Application.h"
#include "engine/sound/WavFormatReader.h"

using namespace soundtest;

namespace {

class SoundThreadTest : public testing::Test {
protected:
    void SetUp() override { SingletoneBase::DestroyAll(); }
    void TearDown() override {
        SingletoneBase::DestroyAll();
        m_reader.reset();
    }

    cSoundFormatReader* Tone() {
        const std::string bytes =
            soundfix::MakeWav(soundfix::WavLayout(), Bytes(Tone16(kRate, 1, 0.5, 440.0, 16000.0)));
        cOwnedPtr<cStream> stream(new cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
        m_reader.reset(cWavFormatReader::Probe(stream));
        return m_reader.get();
    }

    std::unique_ptr<cSoundFormatReader> m_reader;
};

TEST_F(SoundThreadTest, TheThreadRunsTheFadesOnTheApplicationClock) {
    LoopbackSound device(true, true);
    cSoundManager* manager = cSoundManager::Instance();
    cSoundSource* source = manager->CreateSourceForReader(Tone(), m_reader.get(), false);
    source->SetLoop(true);
    source->Play(0.3f);
    // A 0.3 s fade ends after two or three 200 ms steps; allow for a slow machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source->GetState() == cSoundSource::kFadingIn && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(source->GetState(), cSoundSource::kPlaying);
    EXPECT_FLOAT_EQ(source->GetCurrentGain(), manager->GetChannelVolume(false));
}

TEST_F(SoundThreadTest, TheManagerIsDestroyedBeforeTheApplicationWhoseClockItsThreadReads) {
    LoopbackSound device(true, true);
    cSoundManager* manager = cSoundManager::Instance();
    ASSERT_TRUE(cWin32Application::IsCreated());
    const std::vector<SingletoneBase*> order = SingletoneBase::Registered();
    auto managerAt = std::find(order.begin(), order.end(), static_cast<SingletoneBase*>(manager));
    auto applicationAt =
        std::find(order.begin(), order.end(), static_cast<SingletoneBase*>(cWin32Application::Instance()));
    ASSERT_NE(managerAt, order.end());
    ASSERT_NE(applicationAt, order.end());
    EXPECT_LT(managerAt, applicationAt);
}

TEST_F(SoundThreadTest, MainThreadCallsRaceSafelyWithUpdates) {
    LoopbackSound device(true, true);
    cSoundManager* manager = cSoundManager::Instance();
    cSoundFormatReader* reader = Tone();
    std::vector<cSoundSource*> sources;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        cSoundSource* source = manager->CreateSourceForReader(reader, reader, round % 2 == 0);
        source->SetLoop(round % 3 == 0);
        source->Play(round % 4 == 0 ? 0.0f : 0.25f);
        sources.push_back(source);
        manager->SetEffectVolume(round % 100);
        manager->OnActivate(round % 5 != 0);
        sources[(round * 7) % sources.size()]->Stop(round % 2 ? 0.1f : 0.0f);
        EXPECT_GE(sources[(round * 5) % sources.size()]->GetPosition(), 0.0f);
        if (sources.size() > 8) {
            manager->ReleaseSource(sources.front());
            sources.erase(sources.begin());
        }
        // Runs alongside the thread's own passes.
        manager->GetImpl().RunTask();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    manager->OnActivate(true);
    // Destroying the manager stops the thread and deletes what is left.
    SingletoneBase::DestroyAll();
    EXPECT_FALSE(cSoundManager::IsCreated());
}

} // namespace
