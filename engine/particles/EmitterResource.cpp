/*
 * Loads an emitter file into a list of layers plus a texture name, a clip name and a loop flag,
 * and writes the same layout back. Load copies the source into memory, parses it with
 * cEmitterData::Read and then binds the texture by name, which Read itself leaves unbound. New
 * data is built apart and replaces the resource's data only once it has parsed completely.
 */
#include "engine/particles/EmitterResource.h"

#include "engine/core/BinaryStream.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"

namespace {
// Two controller counts: the least a layer takes in a file.
constexpr uint32_t kLayerMinBytes = 8;
} // namespace

bool cEmitterData::Read(cStream& stream, std::string& error) {
    m_layers.clear();
    m_texture.Reset();
    uint32_t count = 0;
    if (!StreamReadCount(stream, count, kLayerMinBytes) || count > kMaxLayers) {
        error = "the layer count is missing, larger than the bytes left or above " + std::to_string(kMaxLayers);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        auto layer = std::make_unique<cEmitterLayer>();
        if (!layer->Read(stream, error)) {
            // Puts the layer's number before the reason it gave, as in "layer 1, emitter
            // controller 0: the file ends early".
            error = "layer " + std::to_string(i) + ", " + error;
            // Drops the layers already read, so a failed read never leaves a partial emitter.
            m_layers.clear();
            return false;
        }
        m_layers.push_back(std::move(layer));
    }
    if (!StreamReadString(stream, m_textureName) || !StreamReadString(stream, m_clipName) ||
        !StreamReadBool(stream, m_loop)) {
        error = "the texture name, clip name or loop flag is cut short";
        m_layers.clear();
        return false;
    }
    return true;
}

// Follows the order of Read: layer count, layers, both names, loop flag. The first failure skips
// the rest.
bool cEmitterData::Write(cStream& stream) const {
    bool ok = StreamWriteUInt(stream, static_cast<uint32_t>(m_layers.size()));
    for (const auto& layer : m_layers)
        ok = ok && layer->Write(stream);
    return ok && StreamWriteString(stream, m_textureName) && StreamWriteString(stream, m_clipName) &&
           StreamWriteBool(stream, m_loop);
}

void cEmitterData::BindTexture() { m_texture.SetByName(m_textureName); }

cEmitterResource::cEmitterResource(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cEmitterResource::~cEmitterResource() = default;

bool cEmitterResource::Load() {
    cMemoryStream bytes;
    if (!GetSource().ReadTo(bytes)) {
        LOG_ERR("emitter \"%s\" cannot be read", GetName().c_str());
        return false;
    }
    auto data = std::make_unique<cEmitterData>();
    std::string error;
    if (!data->Read(bytes, error)) {
        LOG_ERR("emitter \"%s\" is bad: %s", GetName().c_str(), error.c_str());
        // Data that doesn't parse also drops what an earlier load left, whereas an unreadable
        // source returns above without touching it.
        m_data.reset();
        return false;
    }
    data->BindTexture();
    m_data = std::move(data);
    return true;
}

bool cEmitterResource::Unload() {
    // Destroys the layers that emitters and their layer states point to, so none made from this
    // data may still be in use.
    m_data.reset();
    return true;
}

void RegisterEmitterResource() { cResourceManager::Instance()->RegisterType<cEmitterResource>({"emitter"}); }
