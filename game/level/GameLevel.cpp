#include "game/level/GameLevel.h"

#include <cstdlib>
#include <iterator>

#include "engine/scene/ObjectHandles.h"
#include "engine/script/ScriptInterface.h"
#include "engine/sound/SoundPlayer.h"
#include "game/level/Building.h"
#include "game/level/WalkerGround.h"

namespace {

// The level's named sounds: key, sound resource.
const char* const kLevelSounds[][2] = {
    {"place_building", "place_building"},     {"building_process", "building_process"},
    {"demolish_process", "demolish_process"}, {"upgrade_process", "upgrade_process"},
    {"money", "financial_operation"},         {"drown", "drown_tourist"},
    {"break", "breakdown"},                   {"goal_complete", "goal_complete"},
    {"level_complete", "level_complete"},     {"process_done", "process_done"},
    {"insert_tourist", "moving_tourist"},     {"save_tourist", "save_tourist"},
    {"helicopter", "helicopter"},             {"music", "track02game"}};

// "location12" -> 12: the digits after the name's first "n".
int LevelNumberOf(const std::string& name) {
    const size_t n = name.find('n');
    return n == std::string::npos ? 0 : std::atoi(name.c_str() + n + 1);
}

} // namespace

cGameLevel::cGameLevel(const std::string& name, cGameObject* parent)
    : cGameForm(name, parent), m_levelNumber(LevelNumberOf(name)) {
    m_script.SetByName(name);
    for (const auto& [key, resource] : kLevelSounds)
        SetSound(key, resource);
}

cGameLevel::~cGameLevel() {
    // The buildings die with the object tree after this; none may be left
    // selected on a page that outlives the level.
    if (cBuilding* selected = cBuilding::GetSelected(); selected && selected->GetLevel() == this)
        cBuilding::DeselectBuilding();
    cWalkerGround::Remove(this);
}

void cGameLevel::SetSound(const std::string& key, const std::string& resource) {
    m_sounds[key].SetByName(resource);
}

void cGameLevel::PlaySound(const std::string& key) {
    const cSoundHandle& sound = m_sounds[key];
    if (sound)
        cSoundPlayer::Instance()->PlayEffect(sound, false, 0.0f, 1.0f);
}

void cGameLevel::StopSound(const std::string& key) {
    const cSoundHandle& sound = m_sounds[key];
    if (sound)
        cSoundPlayer::Instance()->StopEffect(sound, 0.0f);
}

bool cGameLevel::CallScript(const std::string& function, cGameObject* object) {
    cScriptInterface* script = m_script ? m_script->GetInterface() : nullptr;
    if (!script)
        return false;
    script->PushArg(static_cast<int>(ObjectHandles::Get(object)));
    script->Call(function);
    return true;
}

void cGameLevel::AddBusyBuilding(cBuilding* building) { m_busyBuildings.push_back(ObjectHandles::Get(building)); }

void cGameLevel::RemoveBusyBuilding(cBuilding* building) {
    const int32_t id = ObjectHandles::Peek(building);
    if (id != 0)
        m_busyBuildings.remove(id);
}

std::list<cBuilding*> cGameLevel::GetBusyBuildings() const {
    std::list<cBuilding*> live;
    for (int32_t id : m_busyBuildings)
        if (auto* building = dynamic_cast<cBuilding*>(ObjectHandles::Find(id)))
            live.push_back(building);
    return live;
}

void cGameLevel::RemoveBuilding(cBuilding* building) {
    if (!building)
        return;
    RemoveBusyBuilding(building);
    if (cBuilding::GetSelected() == building)
        cBuilding::DeselectBuilding();
    building->SetVisible(false);
    building->MarkForDeletion();
}

void cGameLevel::UpdateBusyBuildings() {
    for (cBuilding* building : GetBusyBuildings())
        if (building->WaitForWorkers())
            RemoveBusyBuilding(building);
}
