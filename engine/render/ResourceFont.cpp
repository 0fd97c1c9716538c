#include "engine/render/ResourceFont.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/render/ResourceTexture.h"

cResourceFont::cResourceFont(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cResourceFont::~cResourceFont() { ReleaseTextures(); }

bool cResourceFont::Load() {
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
    m_data.glyphs.SetScale(m_data.scale);
    ResolveTextures();
}

void cResourceFont::ReleaseTextures() { ClearResourceVector(m_textures); }

void cResourceFont::ResolveTextures() {
    ReleaseTextures();
    m_textures.reserve(m_data.textureNames.size());
    for (const std::string& name : m_data.textureNames)
        m_textures.push_back(ResourceRegistry<cResourceTexture>::Find(name));
}

float cResourceFont::GetGlyphHeight() const {
    const auto& entries = m_data.glyphs.Entries();
    return entries.empty() ? static_cast<float>(m_data.height) : entries.front().glyph.Height();
}
