#include "game/shell/GameCursors.h"

#include "engine/scene/CursorManager.h"

namespace {

// The arrow's tip is the picture's top-left pixel, and the mesh's origin.
const sCursorPicture kCursorPicture{"cursor_arrow", 0, 0};

} // namespace

void SetUpGameCursors() {
    cCursorManager* cursors = cCursorManager::Instance();
    cursors->SetCursorResource(kGameCursorResource, kCursorPicture);
    cursors->AddResourceCursor(kGameCursorName, kGameCursorResource);
    cursors->SetCursorName(kGameCursorName);
    cursors->Apply(true);
}
