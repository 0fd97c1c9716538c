#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/script/ScriptArgs.h"
#include "engine/sound/SoundPlayer.h"
#include "game/level/GameLevel.h"
#include "game/level/GameScriptAPI.h"
#include "game/level/GameSide.h"
#include "game/progress/GameProfile.h"
#include "game/progress/ProgressLimits.h"

// The level's properties (what the settings file and scenes set by name)
// and the level's script functions.

namespace {

// An effect of set_sound_effect is replaced only when it has ended.
constexpr float kEffectDelay = 10000000.0f;

// Clamped, not wrapped: "3000000000" is the most money there is, not a debt.
int IntOf(const std::string& text) { return TextToInt(text); }
float FloatOf(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

std::string StringArg(const cScriptArgs* args, int index) {
    std::string out;
    args->GetString(index, out);
    return out;
}
bool BoolArg(const cScriptArgs* args, int index) {
    bool out = false;
    args->GetBool(index, out);
    return out;
}
float FloatArg(const cScriptArgs* args, int index) {
    float out = 0.0f;
    args->GetFloat(index, out);
    return out;
}

// A setter of a profile field; without a player the value goes nowhere.
template <class F>
std::function<void(const std::string&)> ProfileSetter(F apply) {
    return [apply](const std::string& text) {
        if (cGameProfile* profile = cGameSide::Get().profile)
            apply(*profile, text);
    };
}

// A setter of one medal time of the game panel, the other two kept.
std::function<void(const std::string&)> MedalSetter(int medal) {
    return [medal](const std::string& text) {
        iGamePanel* panel = cGameSide::Get().panel;
        if (!panel)
            return;
        float times[3] = {panel->GetMedalTime(0), panel->GetMedalTime(1), panel->GetMedalTime(2)};
        times[medal] = FloatOf(text);
        panel->SetMedalTimes(times[0], times[1], times[2]);
    };
}

} // namespace

void cGameLevel::RegisterProperties() {
    cPropertyStore& store = Properties();
    store.BindFunctionProperty("road_load", [](const std::string&) {});
    store.BindFloatProperty("drown_probability", &m_drownProbability);
    store.BindFunctionProperty("max_people",
                               ProfileSetter([](cGameProfile& p, const std::string& t) { p.m_maxPeople = IntOf(t); }));
    store.BindFunctionProperty("initial_people",
                               ProfileSetter([](cGameProfile& p, const std::string& t) { p.m_people = IntOf(t); }));
    store.BindFunctionProperty("gold_time", MedalSetter(0));
    store.BindFunctionProperty("silver_time", MedalSetter(1));
    store.BindFunctionProperty("bronze_time", MedalSetter(2));
    store.BindFloatProperty("refill_check", &m_refillCheck);
    store.BindFloatProperty("repair_check", &m_repairCheck);
    store.BindFloatProperty("drown_check", &m_drownCheck);
    store.BindFloatProperty("random_event_check", &m_randomEventCheck);
    store.BindFunctionProperty("money",
                               ProfileSetter([](cGameProfile& p, const std::string& t) { p.m_money = IntOf(t); }));
    store.BindFunctionProperty("workers", ProfileSetter([this](cGameProfile& p, const std::string& t) {
        // Every worker is a car on the level: a file's number is not a
        // licence to make millions of scene objects.
        const int asked = IntOf(t);
        p.m_workers = std::clamp(asked, 0, kMaxWorkers);
        if (p.m_workers != asked)
            LOG_ERR("Level \"%s\": %i workers asked, %i given", GetName().c_str(), asked, p.m_workers);
    }));
    store.BindFunctionProperty("materials",
                               ProfileSetter([](cGameProfile& p, const std::string& t) { p.m_materials = IntOf(t); }));
}

void cGameLevel::RegisterScriptFunctions() {
    using Handler = void (cGameLevel::*)(cScriptArgs*);
    static const std::pair<const char*, Handler> kFunctions[] = {
        {"get_loc_var", &cGameLevel::ScriptGetLocVar},
        {"set_loc_var", &cGameLevel::ScriptSetLocVar},
        {"load_xml", &cGameLevel::ScriptLoadXml},
        {"stop_level", &cGameLevel::ScriptStopLevel},
        {"start_animation", &cGameLevel::ScriptStartAnimation},
        {"set_sound_effect", &cGameLevel::ScriptSetSoundEffect},
        {"play_sound", &cGameLevel::ScriptPlaySound},
        {"start_random_at", &cGameLevel::ScriptStartRandomAt},
        {"set_fall", &cGameLevel::ScriptSetFall},
        {"allow_demolish", &cGameLevel::ScriptAllowDemolish},
        {"allow_drow", &cGameLevel::ScriptAllowDrown},
        {"play_time", &cGameLevel::ScriptPlayTime},
    };
    cGameScriptAPI* api = cGameScriptAPI::Instance();
    for (const auto& [name, handler] : kFunctions)
        api->RegisterLevelFunction(name, MakeDelegate(this, handler));
    RegisterEventScriptFunctions();
}

std::string cGameLevel::GetLocalVar(const std::string& name) const {
    auto it = m_localVars.find(name);
    return it == m_localVars.end() ? std::string() : it->second;
}

void cGameLevel::ScriptGetLocVar(cScriptArgs* args) { args->PushString(GetLocalVar(StringArg(args, 1))); }

void cGameLevel::ScriptSetLocVar(cScriptArgs* args) {
    std::string name = StringArg(args, 1);
    std::string value = StringArg(args, 2);
    // Bounded as the stores a script keeps in the profile are: a script that
    // sets variables without end must not take the game's memory with it.
    progress_limits::sStoreSize others;
    for (const auto& [key, kept] : m_localVars)
        if (key != name) {
            ++others.entries;
            others.bytes += key.size() + kept.size();
        }
    if (progress_limits::Admit("set_loc_var", name, name.size() + value.size(), others))
        m_localVars[std::move(name)] = std::move(value);
}

void cGameLevel::ScriptLoadXml(cScriptArgs* args) { LoadSettings(StringArg(args, 1)); }

void cGameLevel::ScriptStopLevel(cScriptArgs* args) {
    const bool frozen = BoolArg(args, 1);
    // An open dialog keeps the level frozen whatever the script says.
    m_scriptFrozen = frozen;
    RefreshFreeze();
    cGameObject* tourist = m_touristTemplates[m_touristVariant];
    if (!tourist || !tourist->IsVisible())
        return;
    if (frozen) {
        tourist->Animator().PauseClip("build");
        tourist->Motion().StopMotion("build");
    } else {
        tourist->Animator().ResumeClip("build");
        tourist->Motion().ResumeMotion("build");
    }
}

void cGameLevel::ScriptStartAnimation(cScriptArgs* args) { PlayOnLevel(StringArg(args, 1)); }

void cGameLevel::ScriptSetSoundEffect(cScriptArgs* args) {
    const std::string name = StringArg(args, 1);
    AmbientSound entry;
    entry.sound.SetByName(name);
    if (!entry.sound)
        return;
    entry.music = BoolArg(args, 2);
    entry.delay = entry.music ? FloatArg(args, 3) : kEffectDelay;
    if (!(entry.delay > 0.0f)) {
        // The music would start again every frame.
        LOG_ERR("set_sound_effect: music \"%s\" with a delay of %g s refused, the delay must be above 0",
                name.c_str(), static_cast<double>(entry.delay));
        return;
    }
    // A script that names its sounds again (from OnTimer, say) changes the
    // delay of the one entry rather than piling up copies.
    for (AmbientSound& known : m_ambientSounds)
        if (known.sound.Get() == entry.sound.Get() && known.music == entry.music) {
            known.delay = entry.delay;
            return;
        }
    m_ambientSounds.push_back(std::move(entry));
}

void cGameLevel::ScriptPlaySound(cScriptArgs* args) {
    cSoundHandle sound;
    sound.SetByName(StringArg(args, 1));
    if (sound)
        cSoundPlayer::Instance()->PlayEffect(sound, false, 0.0f, 1.0f);
}

void cGameLevel::ScriptStartRandomAt(cScriptArgs* args) { m_startRandomAt = FloatArg(args, 1); }
void cGameLevel::ScriptSetFall(cScriptArgs* args) { m_fallEnabled = BoolArg(args, 1); }
void cGameLevel::ScriptAllowDemolish(cScriptArgs* args) { m_demolishAllowed = BoolArg(args, 1); }
void cGameLevel::ScriptAllowDrown(cScriptArgs* args) { m_drownAllowed = BoolArg(args, 1); }
void cGameLevel::ScriptPlayTime(cScriptArgs* args) { m_levelElapsed = FloatArg(args, 1); }
