/*
 * Keeps one list of grounds for all levels, keyed by the level's address; Install and Remove
 * change it and For searches it.
 */
#include "game/level/WalkerGround.h"

#include <algorithm>
#include <utility>

namespace {

struct sLevelGround {
    const cGameObject* level;
    cWalkerGround ground;
};

// Never destroyed: a level may still go at exit, after the statics.
std::vector<sLevelGround>& Grounds() {
    static auto* grounds = new std::vector<sLevelGround>();
    return *grounds;
}

} // namespace

void cWalkerGround::Install(const cGameObject* level, cMapGrid* grid, std::vector<CellRect> workCells) {
    // Dropping the old entry first keeps at most one per level; a null level adds nothing.
    Remove(level);
    if (level)
        Grounds().push_back({level, cWalkerGround{grid, std::move(workCells)}});
}

void cWalkerGround::Remove(const cGameObject* level) {
    auto& grounds = Grounds();
    grounds.erase(std::remove_if(grounds.begin(), grounds.end(),
                                 [level](const sLevelGround& entry) { return entry.level == level; }),
                  grounds.end());
}

const cWalkerGround* cWalkerGround::For(const cGameObject* level) {
    if (!level)
        return nullptr;
    // The result points into the list, so a later Install or Remove can invalidate it; look it up
    // afresh instead of storing it.
    for (const sLevelGround& entry : Grounds())
        if (entry.level == level)
            return &entry.ground;
    return nullptr;
}
