#include "game/shell/GameTexts.h"

#include "engine/render/DirectXGraphics.h"
#include "engine/render/TextRenderer.h"

std::string GameTextGroups(const std::string& language) { return "pc," + language; }

void SetTextBoxToScreen() {
    const GfxRect& screen = cDirectXGraphics::Instance()->GetVirtualScreen();
    cTextRenderer::Instance()->Text().SetBox({screen.left, screen.top, screen.right, screen.bottom});
}
