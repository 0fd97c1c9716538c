/*
 * Walks sprite figures along the roads and fades them out at the end. The spawner calls Spawn at
 * intervals, which makes a walker, has PlanWalk look for a road path from a random work cell, and
 * hangs it under the level if one was found. Update then picks the sprite from the heading, slides
 * the body towards that sprite's offset and hands over to cWalker; a pause sets m_speed to 0 and
 * skips the heading and the fade. g_liveHumans follows constructor and destructor, and the spawner
 * reads it as its cap.
 */
#include "game/level/HumanWalker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/math/Matrix.h"
#include "engine/scene/Visual.h"
#include "game/level/WalkerGround.h"

namespace {

int g_liveHumans = 0;

const char* const kSpritePaths[cHumanWalker::kSpriteCount] = {"parent/up", "parent/left", "parent/right",
                                                              "parent/down", "parent/stand"};
// Where the body sits for each walking sprite.
const cVector3 kSpriteOffsets[4] = {{-4.0f, 0.0f, 0.0f}, {0.0f, 6.0f, 0.0f}, {0.0f, -10.0f, 0.0f},
                                    {4.0f, 0.0f, 0.0f}};
// A string once, not one per call: every walker asks for it every frame.
const std::string kWalkCycle = "move";
constexpr int kPauseChance = 90; // of 100: a draw above it stands still
constexpr float kOffsetRate = 0.25f;
constexpr float kLookAhead = 0.3f;

bool PlaysWalkCycle(const cGameObject* object) {
    return object->Animator().IsPlayingClip(kWalkCycle) || object->Motion().IsPlayingMotion(kWalkCycle);
}

void StartWalkCycle(cGameObject* object) {
    // Leaves whatever is playing alone, so showing the same sprite again does not restart its
    // cycle.
    if (object->Animator().IsPlaying() || object->Motion().IsPlaying())
        return;
    object->Motion().Play(kWalkCycle);
    object->Animator().PlayClip(kWalkCycle);
}

} // namespace

int cHumanWalker::GetLiveCount() { return g_liveHumans; }

cHumanWalker::cHumanWalker(const cGameObject* level) : cWalker("walker", nullptr), m_level(level) {
    InheritsInputHooks<cHumanWalker>();
    ++g_liveHumans;
    BuildModel("human_" + std::to_string(Rand() % 5 + 1));
    m_body = FindChild("parent");
    for (int i = 0; i < kSpriteCount; ++i)
        m_sprites[i] = FindByPath(kSpritePaths[i]);
}

cHumanWalker::~cHumanWalker() { --g_liveHumans; }

cHumanWalker* cHumanWalker::Spawn(cGameObject* level) {
    const cWalkerGround* ground = cWalkerGround::For(level);
    if (!ground || !ground->grid || ground->workCells.empty())
        return nullptr;
    // Made apart from the level, so one that finds no way is gone before
    // the level's children are ever walked.
    auto* walker = new cHumanWalker(level);
    if (!walker->PlanWalk()) {
        delete walker;
        return nullptr;
    }
    walker->SetSprite(kLeft);
    walker->m_savedSprite = kLeft;
    walker->m_speed = kSpeed;
    walker->m_visibleAtEnd = true;
    walker->SetParent(level, false);
    return walker;
}

const cWalkerGround* cHumanWalker::Ground() const { return cWalkerGround::For(m_level); }

bool cHumanWalker::PlanWalk() {
    // Needs a ground with a grid and at least one work cell, as Spawn has checked: the draw below
    // divides by the cells' count.
    const cWalkerGround& ground = *Ground();
    const std::vector<CellRect>& cells = ground.workCells;
    const CellRect start = cells[static_cast<size_t>(Rand()) % cells.size()];
    const int32_t width = ground.grid->GetWidth(), height = ground.grid->GetHeight();
    int tries = 0;
    // A target too near costs a draw but no try, since tries count path searches; the limit on
    // draws ends the loop on a map too small to hold a far enough cell.
    for (int draws = 0; draws < kMaxDraws && tries < kMaxTries; ++draws) {
        const int32_t x = width > 0 ? Rand() % width : 0;
        const int32_t y = height > 0 ? Rand() % height : 0;
        const float dx = static_cast<float>(x - start.x0), dy = static_cast<float>(y - start.y0);
        if (std::sqrt(dx * dx + dy * dy) < kMinCells)
            continue;
        ClearPath();
        ground.grid->FindPath({start}, CellRect{x, y, x + 1, y + 1}, *this);
        if (!m_path.GetPoints().empty())
            return true;
        ++tries;
    }
    return false;
}

// Receives the points of FindPath and keeps those on road cells. If none is on a road the path
// stays empty, and PlanWalk goes on to another target.
void cHumanWalker::AddPathPoint(float x, float y) {
    const cWalkerGround* ground = Ground();
    int32_t column = 0, row = 0;
    if (!ground || !ground->grid || !ground->grid->WorldToCell(x, y, column, row))
        return;
    const cMapGrid* grid = ground->grid;
    const MapCell* cell = grid->GetCell(row * grid->GetWidth() + column);
    if (cell && cell->state == kCellRoad)
        cWalker::AddPathPoint(x, y);
}

// v points backwards, from the point ahead to the walker. Walking towards +x gives (-1, 0), an
// angle of 90 degrees and kRight; 45 and 135 themselves count as sideways. The clamp keeps a
// rounding error from making acos return NaN.
int cHumanWalker::SpriteForHeading(const cVector3& v) {
    const float angle = std::fabs(std::acos(std::clamp(v.y, -1.0f, 1.0f))) * 57.2957763671875f;
    if (angle < 45.0f)
        return kUp;
    if (angle > 135.0f)
        return kDown;
    return -v.x > 0.0f ? kRight : kLeft;
}

void cHumanWalker::SetSprite(int index) {
    m_sprite = index;
    for (int i = 0; i < kSpriteCount; ++i)
        if (m_sprites[i])
            m_sprites[i]->SetVisible(i == index);
    if (m_sprites[index])
        StartWalkCycle(m_sprites[index]);
}

// The sprite shown, under the shown body, playing its walk cycle is what the
// walk over every visible visual of the figure finds in the most frames;
// asked first, it spares that walk over the hidden sprites.
bool cHumanWalker::ShownSpriteWalks() const {
    cGameObject* sprite = m_sprites[m_sprite];
    if (!sprite || !m_body || !m_body->IsVisible() || !sprite->IsVisible())
        return false;
    cVisual* visual = sprite->GetVisual();
    return visual && visual->IsPlayingClip(kWalkCycle);
}

void cHumanWalker::Update(float dt) {
    // No walk cycle playing means the last one ended, which is the moment to choose again.
    if (!ShownSpriteWalks() && !PlaysWalkCycle(this))
        PauseOrWalkOn();
    if (m_sprite != kStand) {
        if (!m_pathEnded)
            FollowHeading(dt);
        else
            FadeOut(dt);
    }
    cWalker::Update(dt);
}

// At the end of a walk cycle a figure walking sideways may stop for a
// cycle, then walks on.
void cHumanWalker::PauseOrWalkOn() {
    // Lets kStand through too, so a standing figure draws again: 0 to 90 walks on, 91 to 99 stands
    // for another cycle.
    if (m_sprite != kUp && m_sprite != kDown) {
        if (Rand() % 100 <= kPauseChance) {
            m_sprite = m_savedSprite;
            m_speed = kSpeed;
        } else if (m_sprite != kStand) {
            m_savedSprite = m_sprite;
            m_sprite = kStand;
            m_speed = 0.0f;
        }
    }
    SetSprite(m_sprite);
}

void cHumanWalker::FollowHeading(float dt) {
    cVector3 ahead, here;
    float aheadAt = m_distance + kLookAhead, hereAt = m_distance;
    m_path.GetPoint(ahead, aheadAt);
    m_path.GetPoint(here, hereAt);
    const int sprite = SpriteForHeading(Vec3Normalized(cVector3(here.x - ahead.x, here.y - ahead.y, 0.0f)));
    if (sprite != m_sprite)
        SetSprite(sprite);
    // The table has no entry for standing, which cannot occur here: SpriteForHeading answers with
    // one of the four walking sprites.
    const cVector3 goal = kSpriteOffsets[m_sprite];
    const cVector3 gap(goal.x - m_spriteOffset.x, goal.y - m_spriteOffset.y, goal.z - m_spriteOffset.z);
    const float remaining = Vec3Length(gap);
    // Slides at a quarter of the walking speed without overshooting: from an offset of 6 to one of
    // -10 the gap is 16.
    const float step = std::min(remaining, m_speed * dt * kOffsetRate);
    if (remaining > 0.0f)
        m_spriteOffset += gap * (step / remaining);
    if (m_body) {
        // Replaces the translation alone; the body's rotation and scale stay.
        cMatrix local = m_body->GetTransform().GetLocalMatrix();
        local.m41 = m_spriteOffset.x;
        local.m42 = m_spriteOffset.y;
        local.m43 = m_spriteOffset.z;
        m_body->GetTransform().SetLocalMatrix(local);
    }
}

void cHumanWalker::FadeOut(float dt) {
    const float* shown = GetTransform().GetInheritedColour();
    // Alpha drops by dt per update: with dt at 0.05, 1.0 becomes 0.95.
    const float alpha = shown[3] - dt;
    GetTransform().SetColour(shown[0], shown[1], shown[2], alpha);
    if (alpha <= 0.0f)
        MarkForDeletion();
}

void cHolidayMakerSpawner::Update(cGameObject* level, float dt) {
    m_timer -= dt;
    if (m_timer >= 0.0f)
        return;
    // Restarts from the full interval, so one long frame brings one figure at most, and at the cap
    // the next check waits a whole interval.
    m_timer = kInterval;
    if (cHumanWalker::GetLiveCount() < kMaxLive)
        cHumanWalker::Spawn(level);
}
