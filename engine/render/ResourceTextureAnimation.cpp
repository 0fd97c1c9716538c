/*
 * Fills the flip-book's two buffers and its tables of frames, texture names and clips from one
 * parsed block of data. Load reads and checks the file, then goes through SetData, the same path
 * contents made in code take. The buffers are filled first and the tables move in only when both
 * took their data. A failure on the way ends in Clear, while Unload drops just the buffers.
 */
#include "engine/render/ResourceTextureAnimation.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/render/DirectXIndexBuffer.h"
#include "engine/render/DirectXVertexBuffer.h"
#include "engine/resources/ResourceManager.h"

const uint32_t cResourceTextureAnimation::kVertexFormat = GFXFVF_XYZ | GFXFVF_TEX1;

cResourceTextureAnimation::cResourceTextureAnimation(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

// Defined here because the unique_ptr members need the complete buffer types, which the header
// only declares.
cResourceTextureAnimation::~cResourceTextureAnimation() = default;

void cResourceTextureAnimation::MakeBuffers() {
    m_vertexBuffer = std::make_unique<cDirectXVertexBuffer>(kVertexFormat, nullptr, 0);
    m_indexBuffer = std::make_unique<cDirectXIndexBuffer>();
}

void cResourceTextureAnimation::Clear() {
    // Fresh empty buffers rather than none: after a failed load the getters give buffer objects,
    // while after Unload they give null.
    MakeBuffers();
    m_frames.clear();
    m_textureNames.clear();
    m_clips.clear();
}

bool cResourceTextureAnimation::Load() {
    cMemoryStream bytes;
    if (!GetSource().ReadTo(bytes)) {
        Clear();
        LOG_ERR("Texture animation \"%s\" cannot be read from %s", GetName().c_str(),
                GetSource().DescribeOrigin().c_str());
        return false;
    }
    cTexAnimData data;
    std::string reason;
    if (!ReadTexAnimData(bytes, data, reason)) {
        Clear();
        LOG_ERR("Texture animation \"%s\" is damaged: %s", GetName().c_str(), reason.c_str());
        return false;
    }
    if (!SetData(std::move(data))) {
        LOG_ERR("Texture animation \"%s\": its buffers cannot be made", GetName().c_str());
        return false;
    }
    return true;
}

bool cResourceTextureAnimation::SetData(cTexAnimData data) {
    MakeBuffers();
    const uint32_t vertices = data.GetVertexCount();
    const uint32_t indices = static_cast<uint32_t>(data.indices.size());
    // Assign is told a number of vertices, not of bytes, so the buffer's stride must equal the
    // data's: three floats and two, 12 + 8 = 20 bytes.
    bool ok = m_vertexBuffer->GetStride() == cTexAnimData::kVertexSize;
    if (ok && vertices > 0) {
        m_vertexBuffer->Create(vertices);
        m_vertexBuffer->Assign(data.vertices.data(), vertices);
        // No result of the calls is looked at; the count the buffer reports decides whether it
        // took the data.
        ok = m_vertexBuffer->GetCount() == vertices;
    }
    if (ok && indices > 0) {
        m_indexBuffer->SetData(data.indices.data(), indices);
        ok = m_indexBuffer->GetCount() == indices;
    }
    if (!ok) {
        Clear();
        return false;
    }
    // Moved last, so a failed buffer cannot leave frames that refer to indices which are not
    // there.
    m_frames = std::move(data.frames);
    m_textureNames = std::move(data.textureNames);
    m_clips = std::move(data.clips);
    return true;
}

bool cResourceTextureAnimation::Unload() {
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
    return true;
}

const TexAnimFrame* cResourceTextureAnimation::GetFrame(uint32_t index) const {
    return index < m_frames.size() ? &m_frames[index] : nullptr;
}

const TexAnimClip* cResourceTextureAnimation::FindClip(const std::string& name) const {
    auto it = m_clips.find(name);
    return it == m_clips.end() ? nullptr : &it->second;
}

void RegisterTextureAnimationResource() {
    cResourceManager::Instance()->RegisterType<cResourceTextureAnimation>({"texanim"});
}
