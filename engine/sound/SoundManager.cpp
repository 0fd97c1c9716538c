#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "platform/system/Clock.h"
#include "engine/core/Config.h"
#include "engine/core/PropertyValue.h"
#include "engine/sound/SoundSource.h"
#include "engine/application/Win32Application.h"

namespace {

std::atomic<bool> g_managerAlive{false};
std::atomic<cSoundManager::ClockFunction> g_clock{nullptr};

// The sound thread's task. The manager exists whenever the back end runs it.
void RunManagerUpdate() {
    if (cSoundManager* manager = cSoundManager::InstanceIfCreated())
        manager->UpdateTask();
}

// The application's frame clock; before the application exists, the
// monotonic clock it is built on.
double ApplicationSeconds() {
    if (cWin32Application* application = cWin32Application::InstanceIfCreated())
        return application->GetTime();
    return GetMonotonicSeconds();
}

// A volume option in the settings: the text is read with atof and printed
// with "%f"; reads answer the manager's last option value and writes go to
// its option listener.
class cVolumeOptionBinder : public cPropertyValue {
public:
    using Getter = float (cSoundManager::*)();
    using Setter = void (cSoundManager::*)(float);
    cVolumeOptionBinder(cSoundManager* manager, Getter getter, Setter setter)
        : m_manager(manager), m_getter(getter), m_setter(setter) {}

    void SetValue(const void* value, int = 0) override {
        if (value)
            (m_manager->*m_setter)(*static_cast<const float*>(value));
    }
    bool SetString(const std::string& text) override {
        (m_manager->*m_setter)(TextToFloat(text));
        return true;
    }
    void GetValue(void* out, int = 0) const override {
        if (out)
            *static_cast<float*>(out) = (m_manager->*m_getter)();
    }
    void GetString(std::string& out) const override { out = FloatToText((m_manager->*m_getter)()); }

private:
    cSoundManager* m_manager;
    Getter m_getter;
    Setter m_setter;
};

} // namespace

void cSoundManager::SetClock(ClockFunction clock) { g_clock.store(clock); }

cSoundManager::cSoundManager() {
    m_clock = g_clock.load();
    if (!m_clock)
        m_clock = ApplicationSeconds;

    cConfig* config = cConfig::Instance();
    m_lastMusicOption = TextToFloat(config->GetString(cConfig::kMusicVolume, "0.7"));
    m_lastEffectOption = TextToFloat(config->GetString(cConfig::kSoundVolume, "0.7"));

    g_managerAlive.store(true);
    m_effectVolume = m_musicVolume = 1.0f;

    RegisterSoundResourceType();

    m_impl.SetTask(MakeFunctionDelegate(&RunManagerUpdate));
    m_impl.Start();

    config->Bind(cConfig::kMusicVolume,
                 cPropertyValuePtr(new cVolumeOptionBinder(this, &cSoundManager::GetMusicVolumeOption,
                                                           &cSoundManager::OnMusicVolumeOption)),
                 true);
    config->Bind(cConfig::kSoundVolume,
                 cPropertyValuePtr(new cVolumeOptionBinder(this, &cSoundManager::GetSoundVolumeOption,
                                                           &cSoundManager::OnSoundVolumeOption)),
                 true);

    SetEffectVolume(VolumePercent(m_lastEffectOption));
    SetMusicVolume(VolumePercent(m_lastMusicOption));

    m_activationListener = MakeDelegate(this, &cSoundManager::OnActivate);
    cWin32Application* application = cWin32Application::Instance();
    application->AddActivationListener(m_activationListener);
    // The sound thread reads the application's clock until this manager
    // stops it, so the application must outlive the manager.
    SingletoneBase::DestroyBefore(this, application);

    m_lastUpdate = m_clock();
}

cSoundManager::~cSoundManager() {
    if (cWin32Application* application = cWin32Application::InstanceIfCreated())
        application->RemoveActivationListener(m_activationListener);
    // The settings keep the last values as text once nobody listens to them.
    if (cConfig* config = cConfig::InstanceIfCreated()) {
        config->Unbind(cConfig::kMusicVolume);
        config->Unbind(cConfig::kSoundVolume);
    }
    m_impl.Stop();
    // Taken off the queues under the list lock and deleted outside it, as
    // ReleaseSource does; music first, then effects.
    std::list<cSoundSource*> left;
    {
        cScopedLock lock(m_impl.GetListLock());
        left.swap(m_musicSources);
        left.splice(left.end(), m_effectSources);
        for (cSoundSource* source : left)
            source->m_inQueue = false;
    }
    for (cSoundSource* source : left)
        delete source;
    g_managerAlive.store(false);
}

int cSoundManager::VolumePercent(float value) {
    // Truncating made 0.7 read back as 69 percent, saved as 0.69: the
    // volumes drifted down from run to run.
    if (std::isnan(value))
        value = kDefaultVolume;
    const double clamped = std::clamp(static_cast<double>(value), 0.0, 1.0);
    return static_cast<int>(std::lround(clamped * 100.0));
}

cSoundSource* cSoundManager::CreateSource(const cSoundHandle& sound, bool streamed) {
    if (!sound || !sound->GetReader())
        return nullptr;
    auto* source = new cSoundSource(this, sound, streamed);
    cScopedLock lock(m_impl.GetListLock());
    AddSource(source, streamed);
    return source;
}

cSoundSource* cSoundManager::CreateSourceForReader(cSoundFormatReader* reader, const void* soundKey, bool streamed) {
    if (!reader)
        return nullptr;
    auto* source = new cSoundSource(this, reader, soundKey, streamed);
    cScopedLock lock(m_impl.GetListLock());
    AddSource(source, streamed);
    return source;
}

void cSoundManager::AddSource(cSoundSource* source, bool streamed) {
    // A sound started while the application is inactive waits, like every
    // other, for the reactivation instead of playing in the background.
    if (!m_active)
        source->Pause();
    std::list<cSoundSource*>& queue = streamed ? m_musicSources : m_effectSources;
    source->m_queueEntry = queue.insert(queue.end(), source);
    source->m_inQueue = true;
}

bool cSoundManager::Unqueue(cSoundSource* source) {
    if (!source || !source->m_inQueue)
        return false;
    (source->IsMusic() ? m_musicSources : m_effectSources).erase(source->m_queueEntry);
    source->m_inQueue = false;
    return true;
}

void cSoundManager::ReleaseSource(cSoundSource* source) {
    if (!source)
        return;
    {
        cScopedLock lock(m_impl.GetListLock());
        if (!g_managerAlive.load())
            return;
        // Off the queues, the sound thread's passes no longer reach it.
        Unqueue(source);
    }
    // Deleted outside the list lock: the source gives its resource reference
    // back under the resource manager's lock, which is never taken while a
    // sound lock is held.
    delete source;
}

bool cSoundManager::RemoveSource(cSoundSource* source) {
    cScopedLock lock(m_impl.GetListLock());
    if (!g_managerAlive.load())
        return false;
    return Unqueue(source);
}

void cSoundManager::SetEffectVolume(int percent) {
    cScopedLock lock(m_impl.GetListLock());
    {
        cScopedLock volume(m_volumeLock);
        m_effectVolume = m_lastEffectOption = static_cast<float>(percent / 100.0);
    }
    for (cSoundSource* source : m_effectSources)
        source->SetVolume(source->GetVolume());
}

void cSoundManager::SetMusicVolume(int percent) {
    cScopedLock lock(m_impl.GetListLock());
    {
        cScopedLock volume(m_volumeLock);
        m_musicVolume = m_lastMusicOption = static_cast<float>(percent / 100.0);
    }
    for (cSoundSource* source : m_musicSources)
        source->SetVolume(source->GetVolume());
}

float cSoundManager::GetChannelVolume(bool music) {
    cScopedLock volume(m_volumeLock);
    return music ? m_musicVolume : m_effectVolume;
}

void cSoundManager::OnSoundVolumeOption(float value) {
    float last;
    {
        cScopedLock volume(m_volumeLock);
        last = m_lastEffectOption;
    }
    if (value != last)
        SetEffectVolume(VolumePercent(value));
}

void cSoundManager::OnMusicVolumeOption(float value) {
    float last;
    {
        cScopedLock volume(m_volumeLock);
        last = m_lastMusicOption;
    }
    if (value != last)
        SetMusicVolume(VolumePercent(value));
}

float cSoundManager::GetSoundVolumeOption() {
    cScopedLock volume(m_volumeLock);
    return m_lastEffectOption;
}

float cSoundManager::GetMusicVolumeOption() {
    cScopedLock volume(m_volumeLock);
    return m_lastMusicOption;
}

void cSoundManager::UpdateTask() {
    // The step is measured under the lock too, so a pass run from another
    // thread (a test, a tool) never shares the clock value with the thread's.
    cScopedLock lock(m_impl.GetListLock());
    const double now = m_clock();
    const float dt = std::max(0.0f, static_cast<float>(now - m_lastUpdate));
    m_lastUpdate = now;
    for (cSoundSource* source : m_musicSources)
        source->Update(dt);
    for (cSoundSource* source : m_effectSources)
        source->Update(dt);
}

void cSoundManager::OnActivate(bool active) {
    cScopedLock lock(m_impl.GetListLock());
    m_active = active;
    for (cSoundSource* source : m_musicSources)
        active ? source->Resume() : source->Pause();
    for (cSoundSource* source : m_effectSources)
        active ? source->Resume() : source->Pause();
}

size_t cSoundManager::GetSourceCount() {
    cScopedLock lock(m_impl.GetListLock());
    return m_musicSources.size() + m_effectSources.size();
}
