#include <cmath>
#include <string>

#include "engine/application/Win32Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/math/MathUtils.h"
#include "engine/math/Matrix.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/scene/GameCamera.h"
#include "engine/scene/SceneManager.h"
#include "engine/script/ScriptInterface.h"
#include "engine/sound/SoundPlayer.h"
#include "game/level/GameLevel.h"
#include "game/level/HotelBuilding.h"
#include "game/level/GameSide.h"
#include "game/level/LevelEvent.h"
#include "game/progress/GameProfile.h"

// The level's frame: clocks, children, income, events, the drowning tourist
// and the rescue helicopter, "OnTimer", busy sites, ambient sounds, snow and
// eagles.

namespace {

constexpr int kRescueRewards[4] = {1500, 2000, 2500, 3000};
// Below this a move is taken as arrival; a shorter way is not normalised.
constexpr float kArrivalTolerance = 0.0001f;
constexpr float kShortestWay = 0.00001f;

bool PlaysAnimation(const cGameObject& object, const std::string& name) {
    return object.Animator().IsPlayingClip(name) || object.Motion().IsPlayingMotion(name);
}

void PlayAnimation(cGameObject& object, const std::string& name) {
    object.Animator().PlayClip(name);
    object.Motion().Play(name);
}

cVector3 Translation(const cMatrix& m) { return cVector3(m.m41, m.m42, m.m43); }

void SetTranslation(cMatrix& m, const cVector3& t) {
    m.m41 = t.x;
    m.m42 = t.y;
    m.m43 = t.z;
}

// The game window is in front; without an application (tools, tests) the
// level counts as in front.
bool IsForeground() {
    const cWin32Application* app = cWin32Application::InstanceIfCreated();
    return !app || app->IsForeground();
}

// What the scene's camera shows of the plane at depth z, as a world box:
// the screen's corners taken through the camera. Without a camera or a
// device, the design screen.
cBoundBox VisibleWorldBox(float z) {
    const cSceneManager* scene = cSceneManager::Existing();
    auto* camera = scene ? dynamic_cast<cGameCamera*>(scene->GetCamera()) : nullptr;
    const cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    if (!camera || !graphics)
        return cBoundBox(cVector3(0.0f, 0.0f, z), cVector3(1024.0f, 768.0f, z));
    const GfxViewport vp = graphics->GetScreenViewport();
    cBoundBox box;
    const float xs[2] = {static_cast<float>(vp.x), static_cast<float>(vp.x + vp.width)};
    const float ys[2] = {static_cast<float>(vp.y), static_cast<float>(vp.y + vp.height)};
    for (float x : xs)
        for (float y : ys) {
            const cRay ray = camera->GetGraphicsCamera().GetPickRay(x, y, cMatrix());
            const float t = std::fabs(ray.direction.z) > 1e-6f ? (z - ray.origin.z) / ray.direction.z : 0.0f;
            box.AddPoint(ray.PointAt(t));
        }
    return box;
}

} // namespace

int cGameLevel::RescueReward(int variant) { return variant >= 0 && variant < 4 ? kRescueRewards[variant] : 0; }

void cGameLevel::StartEffectClocks() {
    m_snowTimer = 15.0f + 15.0f * RandomFloat();
    m_snowChangeTimer = 15.0f + 15.0f * RandomFloat();
    if (cGameObject* snow = FindChild("snowflake"))
        snow->SetVisible(false);
    m_eagleTimer = 10.0f + 5.0f * RandomFloat();
}

bool cGameLevel::IsHeld() const { return m_dialogOpen || IsPlayHeld(); }

void cGameLevel::Update(float dt) {
    cHotelBuilding::StartFrame(this);
    const cGameSide& side = cGameSide::Get();
    UpdateAmbientSound(dt);
    const float step = IsHeld() ? 0.0f : dt;
    m_holidayMakers.Update(this, dt);
    RunOpeningDrop(dt);
    if (m_finished) {
        cGameForm::Update(dt);
        return;
    }
    if (side.profile)
        side.profile->m_levelTime += step;
    m_drownTimer += step;
    UpdateChildren(dt);
    if (side.hud)
        side.hud->ShowIncome();
    UpdateLevelEvents(step);
    UpdateRescue(step);
    UpdateRewardText();
    CallOnTimer(step);
    UpdateBusyBuildings();
    UpdateSnow(step);
    UpdateEagles(step);
}

void cGameLevel::UpdateChildren(float dt) {
    // While the in-game menu or the award window is up the buildings, walkers
    // and cars stand still, and the frame's income is left as it was.
    const cGameSide& side = cGameSide::Get();
    const iInGameMenu* menu = side.panel ? side.panel->GetInGameMenu() : nullptr;
    if ((menu && menu->IsVisible()) || (side.awards && side.awards->IsShown()))
        return;
    if (side.panel)
        side.panel->SetIncomeTotal(0);
    cGameForm::Update(dt);
}

void cGameLevel::UpdateAmbientSound(float dt) {
    m_ambientTimer -= dt;
    cSoundPlayer* player = cSoundPlayer::Instance();
    const bool current = m_ambientCurrent >= 0 && m_ambientCurrent < static_cast<int>(m_ambientSounds.size());
    if (current && m_ambientTimer >= 0.0f) {
        const AmbientSound& entry = m_ambientSounds[static_cast<size_t>(m_ambientCurrent)];
        if (entry.music || player->IsEffectPlaying(entry.sound))
            return;
    }
    if (m_ambientSounds.empty() || !IsForeground())
        return;
    m_ambientCurrent = Rand() % static_cast<int>(m_ambientSounds.size());
    const AmbientSound& entry = m_ambientSounds[static_cast<size_t>(m_ambientCurrent)];
    m_ambientTimer = entry.delay;
    if (!entry.sound)
        return;
    if (entry.music)
        player->PlayMusic(entry.sound, 0.0f, 1.0f, true);
    else
        player->PlayEffect(entry.sound, false, 0.0f, 1.0f);
}

bool cGameLevel::IsRandomGateOpen() const {
    if (m_startRandomAt > 0.0f && m_levelElapsed > m_startRandomAt)
        return true;
    const cGameSide& side = cGameSide::Get();
    if (!side.profile || !side.panel)
        return false;
    // Whole seconds against whole seconds: 180.5 s is not beyond 180.
    const float played = std::trunc(side.profile->m_levelTime);
    for (int medal = 0; medal < 3; ++medal)
        if (!(played > std::trunc(side.panel->GetMedalTime(medal))))
            return false;
    return true;
}

void cGameLevel::AddPeriodicEvent(std::unique_ptr<cLevelEvent> event) {
    if (event)
        m_periodicEvents.push_back(std::move(event));
}

cGameObject* cGameLevel::CurrentTourist() const { return GetTouristTemplate(m_touristVariant); }

void cGameLevel::RunDrownCheck() {
    if (m_drownTimer < m_drownCheck)
        return;
    m_drownTimer = 0.0f;
    const iGamePanel* panel = cGameSide::Get().panel;
    cGameObject* tourist = CurrentTourist();
    if (!panel || panel->GetTourists() <= 0 || !tourist || tourist->IsVisible())
        return;
    // Drowning switched off by the script, or the helicopter of the last
    // rescue still about: no new tourist, or it could never be saved.
    if (!m_drownAllowed || m_rescueState != kRescueIdle)
        return;
    if (!(m_drownProbability > 100.0f * RandomFloat()))
        return;
    const int32_t cell = m_grid.RandomWaterCell();
    if (cell < 0)
        return;
    // A tourist lost before must not make this one vanish at once.
    m_sinking = false;
    ShowTouristAt(tourist, cell);
    PlayAnimation(*tourist, "build");
}

void cGameLevel::ShowTouristAt(cGameObject* tourist, int32_t cell) {
    const int32_t column = cell % m_grid.GetWidth(), row = cell / m_grid.GetWidth();
    m_drownRect = {column, row, column + 1, row + 1};
    cVector3 position = m_grid.CellToWorld(column, row);
    position.z = kTouristDepth;
    cMatrix world = tourist->GetTransform().GetWorldMatrix();
    SetTranslation(world, position);
    tourist->GetTransform().SetWorldMatrix(world);
    tourist->SetVisible(true);
}

void cGameLevel::DrownTourist() {
    // While the helicopter is out, a new drowning would move the tourist it
    // flies to, or end its flight where it hovers: it waits for the next one.
    if (!m_drownAllowed || m_rescueState != kRescueIdle)
        return;
    const int32_t cell = m_grid.RandomWaterCell();
    if (cell < 0)
        return;
    PlaySound("drown");
    m_sinking = false;
    m_touristVariant = m_touristLevel > 0 ? Rand() % m_touristLevel : 0;
    if (m_touristVariant > 3)
        m_touristVariant = 3;
    cGameObject* tourist = CurrentTourist();
    tourist->LoadMaterials();
    ShowTouristAt(tourist, cell);
    PlayAnimation(*tourist, "build");
    PlayAnimation(*tourist, "working");
    if (cGameObject* figure = tourist->FindChild("tourist"))
        figure->SetVisible(true);
    if (cGameObject* rescue = tourist->FindChild("rescue"))
        rescue->SetVisible(false);
    CallScript("OnTouristDrow", tourist);
    m_rescueState = kRescueIdle;
}

void cGameLevel::UpdateRescue(float step) {
    cGameObject* tourist = CurrentTourist();
    if (tourist && tourist->IsVisible() && !m_dialogOpen) {
        if (m_rescueState == kRescueIdle && !m_sinking) {
            if (!PlaysAnimation(*tourist, "build")) {
                m_sinking = true;
                PlayAnimation(*tourist, "disappear");
            }
        } else if (m_rescueState == kRescueIdle) {
            if (!PlaysAnimation(*tourist, "disappear"))
                tourist->SetVisible(false);
        } else if (m_rescueState == kRescueFlyIn) {
            FlyToTourist(step);
        } else if (m_rescueState == kRescueLanding && !PlaysAnimation(*m_helicopter, "safe")) {
            PlayAnimation(*m_helicopter, "up");
            m_rescueState = kRescueLiftOff;
            tourist->SetVisible(false);
            LOG_MSG("%s%d\n", kTouristRescuedLine, RescueReward(m_touristVariant));
            if (iResourceHud* hud = cGameSide::Get().hud)
                hud->ChangeMoney(RescueReward(m_touristVariant), false);
        }
        return;
    }
    if (m_rescueState == kRescueLiftOff && !PlaysAnimation(*m_helicopter, "up"))
        m_rescueState = kRescueFlyAway;
    else if (m_rescueState == kRescueFlyAway)
        FlyAway(step);
}

void cGameLevel::FlyToTourist(float step) {
    cGameObject* tourist = CurrentTourist();
    // Aimed at the figure's focus; a template without one at the template.
    const cGameObject* focus = tourist->FindByPath("tourist/focus");
    const cVector3 target = Translation((focus ? focus : tourist)->GetTransform().GetWorldMatrix());
    cMatrix h = m_helicopter->GetTransform().GetWorldMatrix();
    const cVector3 at = Translation(h);
    cVector3 way(target.x - at.x, target.y - at.y, 0.0f);
    const float distance = std::sqrt(way.x * way.x + way.y * way.y);
    const float move = std::min(kHelicopterSpeed * step, distance);
    if (distance >= kShortestWay)
        way = way * (1.0f / distance);
    SetTranslation(h, at + way * move);
    m_helicopter->GetTransform().SetWorldMatrix(h);
    if (std::fabs(move - distance) >= kArrivalTolerance)
        return;
    m_rescueState = kRescueLanding;
    PlayAnimation(*m_helicopter, "safe");
    m_incomePopup->GetTransform().SetWorldMatrix(h);
    m_incomePopup->SetVisible(true);
    PlayAnimation(*m_incomePopup, "income_tourist");
    if (cGameObject* money = m_incomePopup->FindByPath("income/money")) {
        std::string reward = "+"; // appended: "+" + a temporary trips GCC 12's -Wrestrict
        reward += std::to_string(RescueReward(m_touristVariant));
        money->Properties().SetByName("text", reward);
    }
}

void cGameLevel::FlyAway(float step) {
    cMatrix h = m_helicopter->GetTransform().GetWorldMatrix();
    h.m41 -= kHelicopterSpeed * step;
    m_helicopter->GetTransform().SetWorldMatrix(h);
    // Gone once its body is out of the camera's view (not the viewport's
    // pixels: the world's units need not be pixels). Without a body there
    // is nothing to see leave: the flight ends at once.
    cGameObject* body = m_helicopter->FindChild("helicopter");
    if (body) {
        const cBoundBox& seen = body->GetTransform().GetWorldBox();
        if (RectOverlap(seen, VisibleWorldBox(seen.Center().z)))
            return;
    }
    m_helicopter->SetVisible(false);
    m_rescueState = kRescueIdle;
}

void cGameLevel::UpdateRewardText() {
    if (m_incomePopup->IsVisible() && !m_incomePopup->Motion().IsPlaying())
        m_incomePopup->SetVisible(false);
}

void cGameLevel::CallOnTimer(float step) {
    m_timerCountdown -= step;
    cScriptInterface* script = GetScriptInterface();
    if (m_timerCountdown >= 0.0f || GetState() != kWorking || !script)
        return;
    // The seconds since the last call: longer when a call was held back.
    script->PushArg(kTimerPeriod - m_timerCountdown);
    script->Call("OnTimer");
    m_timerCountdown = kTimerPeriod;
}

void cGameLevel::UpdateSnow(float step) {
    m_snowTimer -= step;
    m_snowFalling = m_snowFalling && Motion().IsPlayingMotion("snow1");
    if (m_snowFalling) {
        m_snowChangeTimer -= step;
        if (m_snowChangeTimer > -10.0f && m_snowChangeTimer <= 0.0f) {
            Motion().Play("snow2");
            m_snowChangeTimer = -10.0f;
        }
        if (m_snowTimer < 0.0f) {
            Motion().StopMotion("snow1");
            m_snowFalling = false;
            Motion().Play("hide_snow");
            m_snowTimer = 15.0f + 15.0f * RandomFloat();
        }
        return;
    }
    if (m_snowTimer > 0.0f)
        return;
    if (cGameObject* snow = FindChild("snowflake")) {
        snow->SetVisible(true);
        LOG_MSG("%s%s\n", kSnowLine, GetName().c_str());
    }
    const float length = 20.0f + 20.0f * RandomFloat();
    m_snowTimer = length;
    m_snowChangeTimer = length - 4.0f > 10.0f ? 10.0f + RandomFloat() * (length - 14.0f) : 10.0f;
    Motion().Play("snow1");
    m_snowFalling = true;
    Motion().Play("show_snow");
}

void cGameLevel::UpdateEagles(float step) {
    m_eagleTimer -= step;
    if (m_eagleTimer > 0.0f)
        return;
    const int n = Rand() % 3 + 1;
    if (cGameObject* eagle = FindChild("eagle_0" + std::to_string(n))) {
        eagle->Motion().Play("eagl");
        eagle->Animator().PlayClip("eagl");
        LOG_MSG("%s%s\n", kEagleLine, GetName().c_str());
    }
    m_eagleTimer = 25.0f + 10.0f * RandomFloat();
}
