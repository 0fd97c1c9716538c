#include "game/shell/GameTexts.h"

#include "engine/core/Log.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/XmlResource.h"
#include "engine/text/TextManager.h"

namespace {

struct sGameFont {
    eGameFont id;
    const char* resource;
};
constexpr sGameFont kGameFonts[] = {
    {kFontNormal, "font_normal"},
    {kFontSmall, "font_small"},
    {kFontTitle, "font_title"},
};

} // namespace

bool LoadGameTexts(const std::string& language) {
    cResourcePtr<cXmlResource> texts(kTextsResource);
    if (!TextManager::Instance()->Load(texts.Get(), language)) {
        LOG_ERR("Error loading TextManager from \"%s\"", kTextsResource);
        return false;
    }
    return true;
}

void AddGameFonts() {
    cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
    for (const sGameFont& font : kGameFonts) {
        if (!ResourceRegistry<cResourceFont>::GetMap().count(font.resource)) {
            LOG_ERR("Font resource not found: %s", font.resource);
            continue;
        }
        text.AddFont(font.id, font.resource);
    }
    const GfxRect& screen = cDirectXGraphics::Instance()->GetVirtualScreen();
    text.SetBox({screen.left, screen.top, screen.right, screen.bottom});
}
