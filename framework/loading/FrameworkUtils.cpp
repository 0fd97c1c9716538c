/*
 * Reads the game's configuration XML and hands each section to the engine object that uses it.
 * LoadGameConfig fetches the resource and passes its root to ApplyGameConfig, which chooses an
 * Apply function by element name. The sections share no state here, so one that appears twice is
 * simply applied twice.
 */
#include "framework/loading/FrameworkUtils.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Config.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "engine/core/XmlNode.h"
#include "engine/math/MathTypes.h"
#include "engine/render/ResourceFont.h"
#include "engine/render/TextRenderer.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/CursorManager.h"
#include "engine/text/TextManager.h"

namespace cFrameworkUtils {

namespace {

constexpr const char* kSource = "source\\cFrameworkUtils";

std::string Attribute(const cXmlNode& node, const char* name, const char* fallback = "") {
    std::string out;
    GetXmlAttribute(out, &node, name, fallback);
    return out;
}

// A missing attribute is read as "false", so a switch has to be turned on explicitly.
bool BoolAttribute(const cXmlNode& node, const char* name) {
    bool on = false;
    ParseBool(Attribute(node, name, "false"), on);
    return on;
}

// A resource that fails to load is logged and the loop goes on, so the remaining texts still load.
void ApplyTexts(const cXmlNode& texts, const std::string& groups) {
    for (const cXmlNode* text = texts.GetFirstChild(); text; text = text->GetNext()) {
        if (text->m_name != "text")
            continue;
        const std::string name = Attribute(*text, "name");
        cResourcePtr<cXmlResource> resource(name);
        if (!TextManager::Instance()->Load(resource.Get(), groups))
            cLog::Instance()->Report(cLog::kError, kSource, 31, "Error loading TextManager from \"%s\"", name.c_str());
    }
}

// Both switches are written each time: an element that leaves one out turns it off instead of
// keeping its earlier value.
void ApplyConfig(const cXmlNode& config) {
    cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
    text.SetInvertHorizontal(BoolAttribute(config, "invert_horizontal"));
    text.SetSkipWrap(BoolAttribute(config, "skip_wrap"));
    const std::string language = Attribute(config, "localename");
    if (!language.empty())
        SetLanguage(language);
}

// The flags are stored as the text found, without parsing. A missing flag becomes "false" and a
// missing link an empty string.
void ApplyAppStore(const cXmlNode& store) {
    cLog::Instance()->Report(cLog::kMessage, kSource, 50, "Setting AppStore vars...");
    cConfig* config = cConfig::Instance();
    config->SetString("app_link", Attribute(store, "link"));
    config->SetString("app_enabled", Attribute(store, "enabled", "false"));
    config->SetString("app_visible", Attribute(store, "visible", "false"));
}

// Names are gathered during the loop so that the page decoding gets them all in one call.
void ApplyFonts(const cXmlNode& fonts) {
    cGraphicsTextBase& text = cTextRenderer::Instance()->Text();
    std::vector<std::string> names;
    for (const cXmlNode* font = fonts.GetFirstChild(); font; font = font->GetNext()) {
        if (font->m_name != "font")
            continue;
        // atoi gives 0 for text that is not a number, the same id as a font with no id at all.
        const int id = std::atoi(Attribute(*font, "id", "0").c_str());
        names.push_back(Attribute(*font, "name"));
        text.AddFont(id, names.back());
        text.SetFontFiltering(id, BoolAttribute(*font, "no_filter"));
    }
    // The first screens show text within moments: their pages decode beside
    // the rest of the start.
    cResourceFont::DecodePagesAhead(names);
}

void ApplyCursors(const cXmlNode& cursors) {
    cCursorManager* manager = cCursorManager::Instance();
    for (const cXmlNode* cursor = cursors.GetFirstChild(); cursor; cursor = cursor->GetNext()) {
        if (cursor->m_name != "cursor")
            continue;
        const std::string name = Attribute(*cursor, "name");
        manager->AddCursor(name, Attribute(*cursor, "model"));
        // The cursor is already added at this point, so an empty offset skips only the offset.
        const std::string offset = Attribute(*cursor, "offset");
        if (offset.empty())
            continue;
        // sscanf stops at the first number it cannot read and the zeros stand for the rest: "4 -2"
        // gives (4, -2, 0).
        float v[3] = {0.0f, 0.0f, 0.0f};
        std::sscanf(offset.c_str(), "%f %f %f", &v[0], &v[1], &v[2]);
        manager->SetCursorOffset(name, cVector3(v[0], v[1], v[2]));
    }
}

} // namespace

void ApplyGameConfig(const cXmlNode& root, const std::string& groups) {
    for (const cXmlNode* child = root.GetFirstChild(); child; child = child->GetNext()) {
        if (child->m_name == "texts")
            ApplyTexts(*child, groups);
        else if (child->m_name == "config")
            ApplyConfig(*child);
        else if (child->m_name == "appstore")
            ApplyAppStore(*child);
        else if (child->m_name == "fonts")
            ApplyFonts(*child);
        else if (child->m_name == "cursors")
            ApplyCursors(*child);
    }
}

// The result tells only whether the resource was found. A text that fails to load inside a section
// is logged but still ends in true.
bool LoadGameConfig(const std::string& groups) {
    cResourcePtr<cXmlResource> resource(kGameConfigResource);
    if (!resource) {
        cLog::Instance()->Report(cLog::kError, kSource, 16, "game_config.xml is missing!");
        return false;
    }
    // The root belongs to the resource's document, so the local pointer has to stay in scope until
    // this call returns.
    ApplyGameConfig(resource->GetDocument().GetRoot(), groups);
    cLog::Instance()->Report(cLog::kMessage, kSource, 91, "Engine is initialized.");
    return true;
}

} // namespace cFrameworkUtils
