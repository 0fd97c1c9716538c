#include <gtest/gtest.h>

#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/application/Win32Application.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSource.h"
#include "engine/sound/WavFormatReader.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/TestSupport.h"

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

// The game's start-up order: the sound manager and the script server
// register their resource types before the resource files are opened.
bool OpenResources(const std::string& path) {
    cSoundManager::Instance();
    cScriptServer::Instance();
    return cResourceManager::Instance()->AddResourceFile(path);
}

// Stands in for a game function that a script calls.
struct cScriptHook {
    std::function<void()> run;
    void Call(cScriptArgs*) { run(); }
};

// A script run through "using" keeps the resource manager's lock until the
// used script ends. Meanwhile the sound thread refills the music it streams
// from a pack; that pass must not wait for the lock (it holds the sound
// list's lock, which the script takes as soon as it plays a sound: waiting
// would stall the thread and could deadlock the game).
TEST_F(SoundThreadTest, MusicFromAPackRefillsWhileAScriptHoldsTheResourceLock) {
    test::TempDir dir;
    test::ScopedCurrentDir cwd(dir.Path());
    test::MakeDirs(dir / "data");
    test::WriteFile(dir / "data/music.ogg", soundfix::EncodeOgg(Tone16(kRate, 1, 12.0, 440.0, 16000.0), 1, kRate, 1.0f));
    test::WriteFile(dir / "data/blip.wav", soundfix::MakeWav(soundfix::WavLayout(), Bytes(Tone16(kRate, 1, 0.2, 880.0, 8000.0))));
    test::WriteFile(dir / "data/busy.lua", "hold()");
    LoopbackSound device; // updates run by hand: the pass below is the sound thread's
    ASSERT_TRUE(OpenResources("data"));
    ASSERT_TRUE(cResourceManager::Instance()->SavePack("data", "data.pack", 2));
    SingletoneBase::DestroyAll();
    ASSERT_TRUE(OpenResources("data.pack"));
    cSoundManager* manager = cSoundManager::Instance();
    manager->SetMusicVolume(100);

    cSoundHandle music("music"), blip("blip");
    ASSERT_TRUE(music && music->GetReader() && blip);
    cSoundSource* track = manager->CreateSource(music, true);
    track->Play(0.0f);
    device.Render(kRate * 5 / 4); // the first of the three queued seconds has played

    std::thread soundThread;
    std::atomic<bool> passDone{false};
    bool passInTime = false;
    cSoundSource* effect = nullptr;
    cScriptHook hold;
    hold.run = [&] {
        effect = manager->CreateSource(blip, false);
        soundThread = std::thread([&] {
            manager->GetImpl().RunTask();
            passDone.store(true);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!passDone.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        passInTime = passDone.load();
    };
    cScriptServer::Instance()->RegisterFunction("hold", MakeDelegate(&hold, &cScriptHook::Call));
    cScriptInterface* script = cScriptServer::Instance()->CreateInterface();
    EXPECT_TRUE(script->Run("using(\"busy\")"));
    if (soundThread.joinable())
        soundThread.join();
    EXPECT_TRUE(passInTime) << "the sound pass waited for the lock the script held";
    // The pass queued the fourth second in place of the one played.
    EXPECT_EQ(track->GetQueuedCount(), 3);
    // And the music streams on to its end from what the pack held.
    const std::vector<int16_t> rest = device.Play(3.6);
    EXPECT_GT(ToneAmplitude(rest, rest.size() - kRate / 2, rest.size(), 440.0), 8000.0);

    ASSERT_NE(effect, nullptr);
    manager->ReleaseSource(effect);
    manager->ReleaseSource(track);
    cScriptServer::ReleaseInterface(script);
    cScriptServer::Instance()->RegisterFunction("hold", cDelegatePtr());
    SingletoneBase::DestroyAll();
}

// Device opens counted, on whichever thread they run.
std::atomic<int> g_opens{0};
std::atomic<ALCdevice*> g_lastOpened{nullptr};

ALCdevice* CountedLoopback(std::vector<ALCint>& attributes) {
    ++g_opens;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                  ALC_FREQUENCY, kRate, 0};
    g_lastOpened.store(device);
    return device;
}

ALCdevice* CountedNothing(std::vector<ALCint>&) {
    ++g_opens;
    return nullptr;
}

// The device options of a head-start test, put back afterwards.
class HeadStartTest : public SoundThreadTest {
protected:
    void Use(ALCdevice* (*open)(std::vector<ALCint>&)) {
        cSoundDeviceOptions options;
        options.openDevice = open;
        options.startThread = false;
        m_previous = cSoundImpl::SetDeviceOptions(options);
        m_set = true;
        g_opens.store(0);
        g_lastOpened.store(nullptr);
    }
    void TearDown() override {
        SoundThreadTest::TearDown();
        if (m_set)
            cSoundImpl::SetDeviceOptions(m_previous);
    }

    cSoundDeviceOptions m_previous;
    bool m_set = false;
};

TEST_F(HeadStartTest, TheManagerTakesOverTheDeviceOpenedAhead) {
    Use(&CountedLoopback);
    cSoundDeviceHeadStart headStart;
    ASSERT_TRUE(headStart.IsStarted());
    // A second one while the first is under way leaves the device to the first.
    cSoundDeviceHeadStart second;
    EXPECT_FALSE(second.IsStarted());

    cSoundManager* manager = cSoundManager::Instance();
    ASSERT_TRUE(manager->IsDeviceOk());
    EXPECT_EQ(g_opens.load(), 1);
    EXPECT_EQ(manager->GetImpl().GetDevice(), g_lastOpened.load());
    // Its context is the current one, with the voices made on it: a sound plays.
    ALCcontext* current = alcGetCurrentContext();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(alcGetContextsDevice(current), manager->GetImpl().GetDevice());
    EXPECT_EQ(manager->GetImpl().GetFreeVoiceCount(), static_cast<size_t>(cSoundImpl::kMaxVoices));
}

TEST_F(HeadStartTest, ADeviceNoManagerTookIsClosedAndTheNextManagerOpensItsOwn) {
    Use(&CountedLoopback);
    {
        cSoundDeviceHeadStart headStart;
        ASSERT_TRUE(headStart.IsStarted());
    }
    EXPECT_EQ(g_opens.load(), 1);
    // Closed with its owner, the head start is not handed to a later manager.
    cSoundManager* manager = cSoundManager::Instance();
    EXPECT_TRUE(manager->IsDeviceOk());
    EXPECT_EQ(g_opens.load(), 2);
    // And a new head start may begin once the last one is over.
    SingletoneBase::DestroyAll();
    cSoundDeviceHeadStart again;
    EXPECT_TRUE(again.IsStarted());
}

TEST_F(HeadStartTest, AFailedOpenAheadLeavesTheGameSilentWithoutASecondTry) {
    Use(&CountedNothing);
    cSoundDeviceHeadStart headStart;
    cSoundManager* manager = cSoundManager::Instance();
    EXPECT_FALSE(manager->IsDeviceOk());
    EXPECT_EQ(g_opens.load(), 1);
}

} // namespace
