/*
 * Plays the reveal of a new map building as a small state machine driven by Update. Reset hides
 * everything, shows the buildings already earned and lets StartReveal use up the profile's first
 * completion, which may leave a reveal pending at stage 0. Once the global panel is working, Step
 * goes through the stages 0, 2, 3, 4 and 5, waiting for animations or the timer, and Finish
 * returns to idle and calls the location's script. m_index selects the building, its cloud and its
 * text together, with -1 for none.
 */
#include "game/shell/LevelMapEffect.h"

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "engine/resources/Resource.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneResource.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptResource.h"
#include "engine/sound/SoundPlayer.h"
#include "game/progress/GameProfile.h"
#include "game/shell/LevelMapForm.h"

namespace {

void PlayAnimation(cGameObject* object, const std::string& name) {
    object->Motion().Play(name);
    object->Animator().PlayClip(name);
}

// Ended means that neither the motion nor the clip of that name still plays. A null object counts
// as ended, so a scene without the balloon or the new building passes through the stages and does
// not stall.
bool AnimationEnded(const cGameObject* object, const std::string& name) {
    return !object || (!object->Motion().IsPlayingMotion(name) && !object->Animator().IsPlayingClip(name));
}

void PlaySound(const cSoundHandle& sound) {
    if (sound)
        cSoundPlayer::Instance()->PlayEffect(sound, false, 0.0f, 1.0f);
}

// Returns null for -1, the index of no reveal, and for an index past the end.
cGameObject* At(const std::vector<cGameObject*>& objects, int index) {
    return index >= 0 && static_cast<size_t>(index) < objects.size() ? objects[static_cast<size_t>(index)] : nullptr;
}

// Motions are numbered from 1 and the index from 0, so index 0 plays "reveal1".
std::string RevealMotion(int index) { return "reveal" + std::to_string(index + 1); }

} // namespace

cLevelMapEffect::cLevelMapEffect(cLevelMapForm* map)
    : cGameObject(kObjectName, map), m_map(map), m_stageDone("stage_done"), m_balloonOut("balloon_out") {
    cResourcePtr<cSceneResource> scene(kSceneName);
    if (scene && scene->GetRoot())
        BuildFromNode(scene->GetRoot());
    else
        LOG_WARN("The unlock effect has no scene \"%s\"\n", kSceneName);
    // Buildings belong to the map and are numbered from 0, the clouds below come from this
    // effect's scene and are numbered from 1. Both fill their lists from the start, so building0
    // and clouds1 share index 0.
    if (cGameObject* zoom = map ? map->FindByPath(cLevelMapForm::kZoomParent) : nullptr)
        zoom->FindNumbered(m_buildings, "building", 0);
    if (cGameObject* clouds = FindChild("clouds_out"))
        clouds->FindNumbered(m_clouds, "clouds", 1);
    m_newBuilding = FindChild("new_building");
    m_balloon = FindChild("effect");
    m_balloonText = m_balloon ? m_balloon->FindByPath("box/text") : nullptr;
    HideAll();
    SetVisible(false);
}

void cLevelMapEffect::HideAll() {
    for (cGameObject* object : m_buildings)
        object->SetVisible(false);
    for (cGameObject* object : m_clouds)
        object->SetVisible(false);
    for (cGameObject* object : {m_newBuilding, m_balloon})
        if (object)
            object->SetVisible(false);
}

cGameObject* cLevelMapEffect::Building() const { return At(m_buildings, m_index); }

cGameObject* cLevelMapEffect::Cloud() const { return At(m_clouds, m_index); }

// Hiding comes first so that no building from an earlier show stays behind. StartReveal comes last
// because it hides again a building that ShowBuilt may just have shown.
void cLevelMapEffect::Reset() {
    m_index = -1;
    m_stage = kIdle;
    HideAll();
    ShowBuilt();
    StartReveal();
}

void cLevelMapEffect::ShowBuilt() {
    const cGameProfile* profile = cGameProfile::s_current;
    const int highest = profile ? cGameProfile::GetHighestLocation(profile->m_locationResults) : 0;
    // The integer division counts full groups: with groups of five, a highest location of 12 gives
    // 2, so building0 and building1 stand.
    for (int i = 0; i < highest / cLevelMapForm::kGroupSize; ++i)
        if (cGameObject* building = At(m_buildings, i))
            building->SetVisible(true);
}

void cLevelMapEffect::StartReveal() {
    cGameProfile* profile = cGameProfile::s_current;
    if (!profile || profile->m_firstCompletedLocation == -1)
        return;
    const int completed = profile->m_firstCompletedLocation;
    // Cleared before the checks below, so each completion is handled once, even when it asks for
    // no reveal.
    profile->m_firstCompletedLocation = -1;
    if (completed < cLevelMapForm::kGroupSize || completed % cLevelMapForm::kGroupSize != 0)
        return;
    // With groups of five, location 10 gives 10 / 5 - 1 = 1, so building1. Location 7 was turned
    // away above, as 7 % 5 is not 0.
    const int index = completed / cLevelMapForm::kGroupSize - 1;
    // Nothing to reveal where the map has no building.
    if (!At(m_buildings, index)) {
        LOG_WARN("The levels map has no building%d to reveal\n", index);
        return;
    }
    m_index = index;
    // The group may already count as completed and its building stand on the map; it has to be
    // hidden before it can rise.
    Building()->SetVisible(false);
    if (m_balloonText)
        m_balloonText->Properties().SetByName("text_id", "building" + std::to_string(m_index));
    if (cGameObject* cloud = Cloud())
        cloud->SetVisible(true);
    m_stage = 0;
    SetVisible(true);
}

void cLevelMapEffect::Update(float dt) {
    cGameObject::Update(dt);
    // The reveal starts once the map's panel is up.
    const cGameForm* panel = m_map ? m_map->GetGlobalPanel() : nullptr;
    // m_running is a latch: once a pending reveal has met a working panel, Step goes on even if
    // the panel leaves that state.
    if (!m_running && m_index != -1 && m_stage == 0 && panel && panel->GetState() == cGameForm::kWorking)
        m_running = true;
    if (m_running)
        Step(dt);
}

void cLevelMapEffect::BeginReveal() {
    SetModal(true);
    // The reveal motion is played on the effect itself, not on the cloud. Without a cloud it is
    // skipped, and RevealEnded then has nothing to wait for.
    if (Cloud())
        PlayAnimation(this, RevealMotion(m_index));
    // Not null here, since StartReveal accepts only an index for which the map has a building.
    cGameObject* building = Building();
    if (m_newBuilding) {
        const cMatrix& world = building->GetTransform().GetWorldMatrix();
        const cMatrix& own = m_newBuilding->GetTransform().GetWorldMatrix();
        // Takes the building's x and y but keeps its own z, so the object moves to the right spot
        // without changing its depth.
        m_newBuilding->GetTransform().SetWorldMatrix(MatrixTranslation(world.m41, world.m42, own.m43));
        m_newBuilding->SetVisible(true);
        PlayAnimation(m_newBuilding, "show_building");
    }
    building->SetVisible(true);
    PlayAnimation(building, "building_appear");
    PlaySound(m_stageDone);
    LOG_MSG("%s%d out of its cloud\n", kRevealLine, m_index);
}

bool cLevelMapEffect::RevealEnded() {
    return AnimationEnded(this, RevealMotion(m_index)) && AnimationEnded(m_newBuilding, "show_building") &&
           AnimationEnded(Building(), "building_appear");
}

// Handles one stage per call at most; stage 0 leads straight to 2.
void cLevelMapEffect::Step(float dt) {
    switch (m_stage) {
    case 0:
        BeginReveal();
        m_stage = 2;
        break;
    case 2:
        if (!RevealEnded())
            break;
        if (m_balloon) {
            m_balloon->SetVisible(true);
            PlayAnimation(m_balloon, "appear");
        }
        m_stage = 3;
        break;
    case 3:
        if (!AnimationEnded(m_balloon, "appear"))
            break;
        if (m_balloon)
            PlayAnimation(m_balloon, "working");
        // The countdown starts once the balloon has fully appeared, and clicks are looked at only
        // in stage 4, so a click during the appearing does not cut it short.
        m_timer = kBalloonSeconds;
        m_stage = 4;
        break;
    case 4:
        m_timer -= dt;
        if (m_timer > 0.0f && !pointer::LeftPressed())
            break;
        if (m_balloon)
            PlayAnimation(m_balloon, "disappear");
        PlaySound(m_balloonOut);
        m_stage = 5;
        break;
    case 5:
        if (AnimationEnded(m_balloon, "disappear"))
            Finish();
        break;
    default:
        break;
    }
}

void cLevelMapEffect::Finish() {
    m_stage = kIdle;
    SetModal(false);
    SetVisible(false);
    // Turns the index back into the location's number before the index is cleared: with groups of
    // five, index 1 gives 1 * 5 + 5 = 10, so "location10".
    const std::string location = "location" + std::to_string(m_index * cLevelMapForm::kGroupSize +
                                                             cLevelMapForm::kGroupSize);
    m_index = -1;
    m_running = false;
    cResourcePtr<cScriptResource> script(location);
    // Called after the state is reset, so a script that leads back to the map finds the effect
    // idle.
    if (cScriptInterface* calls = script ? script->GetInterface() : nullptr)
        calls->Call("OnLevelComplete");
    else
        LOG_WARN("No script %s to tell of its completion\n", location.c_str());
}
