/*
 * Picks the text groups, loads a language's own texts and fits the text box to the virtual screen.
 */
#include "game/shell/GameTexts.h"

#include "engine/core/Log.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/XmlResource.h"
#include "engine/text/TextManager.h"

std::string GameTextGroups(const std::string& language) { return "pc," + language; }

bool LoadLanguageTexts(const std::string& language) {
    // For "en" this asks for the resource "texts_en" with the groups "pc,en".
    const std::string name = "texts_" + language;
    cResourcePtr<cXmlResource> own(name);
    // A language without its own text resource is no error.
    if (!own)
        return true;
    if (TextManager::Instance()->Load(own.Get(), GameTextGroups(language)))
        return true;
    LOG_ERR("The texts of the language \"%s\" (\"%s\") could not be read\n", language.c_str(), name.c_str());
    return false;
}

void SetTextBoxToScreen() {
    // Takes the edges as they are now, so the virtual screen must be set first.
    const GfxRect& screen = cDirectXGraphics::Instance()->GetVirtualScreen();
    cTextRenderer::Instance()->Text().SetBox({screen.left, screen.top, screen.right, screen.bottom});
}
