#include <algorithm>

#include "engine/core/Random.h"
#include "engine/math/Matrix.h"
#include "game/level/GameLevel.h"

// A tourist falls into the water: one of the templates the tourist level
// allows appears on a random water cell, sinking, and the script hears of
// it. The rescue is the frame update's.

namespace {

// Drowning tourists sit this deep, under everything on the field.
constexpr float kDrownDepth = -1000.0f;

} // namespace

void cGameLevel::DrownTourist() {
    if (!m_drownAllowed)
        return;
    const int32_t cell = m_grid.RandomWaterCell();
    if (cell < 0)
        return;
    PlaySound("drown");
    m_touristVariant = m_touristLevel > 0 ? Rand() % std::min(m_touristLevel, 4) : 0;
    cGameObject* tourist = m_touristTemplates[m_touristVariant];
    if (!tourist)
        return;
    const int32_t width = m_grid.GetWidth();
    const cVector3 centre = m_grid.CellToWorld(cell % width, cell / width);
    tourist->LoadMaterials();
    tourist->GetTransform().SetLocalMatrix(MatrixTranslation(centre.x, centre.y, kDrownDepth));
    tourist->SetVisible(true);
    for (const char* animation : {"build", "working"}) {
        tourist->Animator().PlayClip(animation);
        tourist->Motion().Play(animation);
    }
    if (cGameObject* figure = tourist->FindChild("tourist"))
        figure->SetVisible(true);
    if (cGameObject* rescue = tourist->FindChild("rescue"))
        rescue->SetVisible(false);
    CallScript("OnTouristDrow", tourist);
    m_rescueState = 0;
}
