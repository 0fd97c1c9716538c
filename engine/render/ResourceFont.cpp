/*
 * Keeps a font's description and the textures it names in step. Binary bytes, an XML element or
 * data made in code can fill the description, and each of these ways ends in ResolveTextures.
 * Whether a description was taken in also decides if Save writes it out or leaves the work to the
 * base class. DecodePagesAhead stands apart: it reads just texture names and starts decoding those
 * pictures without loading a font.
 */
#include "engine/render/ResourceFont.h"

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/render/ResourceImageTexture.h"
#include "engine/render/ResourceTexture.h"
#include "engine/resources/ResourceManager.h"

cResourceFont::cResourceFont(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cResourceFont::~cResourceFont() { ReleaseTextures(); }

bool cResourceFont::Load() {
    // Cleared first, so that when the source cannot be read no glyphs or texture names of an
    // earlier load remain to be resolved.
    m_data.Clear();
    m_described = true;
    bool ok = false;
    cMemoryStream bytes;
    if (GetSource().ReadTo(bytes)) {
        std::string error;
        ok = ReadFontBinary(bytes, m_data, &error);
        if (!ok)
            LOG_ERR("Bad font \"%s\": %s", GetName().c_str(), error.c_str());
    }
    ResolveTextures();
    return ok;
}

// The description and m_described stay untouched, so Save after an unload still writes the binary
// form from m_data.
bool cResourceFont::Unload() {
    ReleaseTextures();
    return true;
}



void cResourceFont::Save(cStream& stream) {
    if (!m_described && !GetSource().IsDescribedInXml()) {
        cResource::Save(stream);
        return;
    }
    WriteFontBinary(stream, m_data);
}

void cResourceFont::LoadFromXml(const cXmlNode& element) {
    m_described = true;
    ReadFontXml(element, m_data, GetName());
    ResolveTextures();
}

void cResourceFont::SetDescription(const cFontData& data) {
    m_described = true;
    m_data = data;
    // The glyph table is given the description's scale as well, so that the two agree whatever the
    // caller's table held.
    m_data.glyphs.SetScale(m_data.scale);
    ResolveTextures();
}

void cResourceFont::ReleaseTextures() { ClearResourceVector(m_textures); }

void cResourceFont::ResolveTextures() {
    // Old entries go before new ones are pushed: entry i of m_textures must belong to
    // textureNames[i], which is also why a name not found still takes a place.
    ReleaseTextures();
    m_textures.reserve(m_data.textureNames.size());
    for (const std::string& name : m_data.textureNames)
        m_textures.push_back(ResourceRegistry<cResourceTexture>::Find(name));
}

float cResourceFont::GetGlyphHeight() const {
    const auto& entries = m_data.glyphs.Entries();
    return entries.empty() ? static_cast<float>(m_data.height) : entries.front().glyph.Height();
}

int cResourceFont::DecodePagesAhead(const std::vector<std::string>& fontNames) {
    cResourceManager* manager = cResourceManager::Instance();
    // Held to the end, because both registry maps are searched and the resources found in them are
    // used through plain pointers.
    cScopedLock lock(manager->GetLock());
    std::vector<std::string> pages;
    // Fonts described in a list, by the list's path: a list holds many.
    std::map<std::string, std::set<std::string>> listed;
    const auto& fonts = ResourceRegistry<cResourceFont>::GetMap();
    for (const std::string& name : fontNames) {
        auto it = fonts.find(name);
        // A font with references counts as loaded and is passed over.
        if (it == fonts.end() || !it->second || it->second->GetRefCount() > 0)
            continue;
        cResourceFont& font = *it->second;
        if (font.GetSource().IsDescribedInXml()) {
            listed[font.GetSource().GetPath()].insert(name);
            continue;
        }
        cMemoryStream bytes;
        std::vector<std::string> names;
        if (font.GetSource().ReadTo(bytes) && ReadFontBinaryTextureNames(bytes, names))
            pages.insert(pages.end(), names.begin(), names.end());
    }
    for (auto& entry : listed) {
        // A named set, not a structured binding: clang 14 does not let a
        // lambda capture those.
        std::set<std::string>& names = entry.second;
        cResourceManager::VisitResourceList(entry.first, [&](const std::string& name, const cXmlNode& element) {
            // A load takes the first element of its name, as here.
            if (names.erase(name)) {
                const std::vector<std::string> textures = ReadFontXmlTextureNames(element);
                pages.insert(pages.end(), textures.begin(), textures.end());
            }
            // False once the last wanted name has been found, as the rest of the list has nothing
            // more to give.
            return !names.empty();
        });
    }
    int started = 0;
    const auto& textures = ResourceRegistry<cResourceTexture>::GetMap();
    // Two fonts may name the same page. Once the first DecodeAhead has started it, the second
    // answers false, so that page adds 1 to the count, not 2. Unknown pages and textures of other
    // kinds give a null image and are skipped.
    for (const std::string& page : pages) {
        auto it = textures.find(page);
        auto* image = it == textures.end() ? nullptr : dynamic_cast<cResourceImageTexture*>(it->second);
        if (image && image->DecodeAhead())
            ++started;
    }
    return started;
}
