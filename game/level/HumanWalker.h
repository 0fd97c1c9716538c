#pragma once
#include "engine/math/Vector3.h"
#include "game/level/Walker.h"

struct cWalkerGround;

// A holiday-maker: a figure that strolls from one of the level's work
// cells to a far road cell along the roads of its route, shows the sprite
// of its direction ("parent/up", "left", "right", "down"), now and then
// stands still ("parent/stand") at the end of a walk cycle, and fades out
// where its path ends.
//
// Made only when it has somewhere to go: a level without work cells, or
// without a road route to any target drawn, makes none, so a figure that
// could never move never takes one of the live places.
//
// Threads: main thread only.
class cHumanWalker : public cWalker {
public:
    static constexpr float kSpeed = 20.0f;
    // A target cell lies at least this many cells from the start.
    static constexpr float kMinCells = 10.0f;
    // Target cells too near are drawn again, this many times in all at most.
    static constexpr int kMaxDraws = 64;
    // Targets without a route given up after.
    static constexpr int kMaxTries = 3;
    enum eSprite { kUp = 0, kLeft = 1, kRight = 2, kDown = 3, kStand = 4, kSpriteCount = 5 };

    // How many holiday-makers live.
    static int GetLiveCount();
    // A holiday-maker under the level on its ground's grid; null when it
    // has none to walk (no ground, no work cells, no route).
    static cHumanWalker* Spawn(cGameObject* level);
    // The sprite for v, a direction pointing back along the way.
    static int SpriteForHeading(const cVector3& v);

    ~cHumanWalker() override;

    void Update(float dt) override;
    // Keeps only points on road cells.
    void AddPathPoint(float x, float y) override;
    void OnPathEnd() override { m_pathEnded = true; }

    int GetSprite() const { return m_sprite; }
    bool HasPathEnded() const { return m_pathEnded; }

private:
    explicit cHumanWalker(const cGameObject* level);
    const cWalkerGround* Ground() const;
    bool PlanWalk();
    void SetSprite(int index);
    bool ShownSpriteWalks() const;
    void PauseOrWalkOn();
    void FollowHeading(float dt);
    void FadeOut(float dt);

    // The level whose ground the walker walks (its parent once made).
    const cGameObject* m_level;
    cGameObject* m_body = nullptr;
    // Children of m_body, by eSprite.
    cGameObject* m_sprites[kSpriteCount] = {};
    int m_sprite = kLeft;
    int m_savedSprite = kLeft;
    cVector3 m_spriteOffset;
    bool m_pathEnded = false;
};

// Spawns a holiday-maker every 2 s while fewer than 15 live; a spawn that
// falls due while 15 live is lost.
class cHolidayMakerSpawner {
public:
    static constexpr float kInterval = 2.0f;
    static constexpr int kMaxLive = 15;

    void Update(cGameObject* level, float dt);
    void Reset() { m_timer = 0.0f; }

private:
    float m_timer = 0.0f;
};
