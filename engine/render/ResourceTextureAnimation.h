#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/TextureAnimationData.h"
#include "engine/resources/ResourceType.h"

class cDirectXIndexBuffer;
class cDirectXVertexBuffer;

// A flip-book ("texure_animation" resource, files ".texanim"): one vertex
// and one index buffer hold the quads of every frame; each frame is a run of
// indices drawn with one texture of the name list; named clips list frames
// with their durations. The texture-animation visual resolves the names,
// plays the clips and draws the frames.
//
// A file that fails its checks (TextureAnimationData.h) is logged and
// leaves the resource empty: no frames, clips or names and empty buffers.
class cResourceTextureAnimation : public cResourceType<cResourceTextureAnimation> {
public:
    static constexpr const char* kTypeName = "texure_animation";
    // Position, then one texture coordinate pair: 20 bytes.
    static const uint32_t kVertexFormat;

    cResourceTextureAnimation(const std::string& name, const cResourceSource& source);
    ~cResourceTextureAnimation() override;

    // Makes new buffers, then reads the file into them.
    bool Load() override;
    // Lets the buffers go; frames, clips and names stay.
    bool Unload() override;

    // Takes contents made in code (tools, tests); false, and empty, when
    // the buffers cannot hold them.
    bool SetData(cTexAnimData data);

    // Null when index is not below the frame count.
    const TexAnimFrame* GetFrame(uint32_t index) const;
    const std::vector<TexAnimFrame>& GetFrames() const { return m_frames; }
    const std::map<std::string, TexAnimClip>& GetClips() const { return m_clips; }
    const TexAnimClip* FindClip(const std::string& name) const;
    const std::vector<std::string>& GetTextureNames() const { return m_textureNames; }
    // Null while unloaded.
    cDirectXVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer.get(); }
    cDirectXIndexBuffer* GetIndexBuffer() const { return m_indexBuffer.get(); }

private:
    void MakeBuffers();
    void Clear();

    std::unique_ptr<cDirectXVertexBuffer> m_vertexBuffer;
    std::unique_ptr<cDirectXIndexBuffer> m_indexBuffer;
    std::vector<TexAnimFrame> m_frames;
    std::vector<std::string> m_textureNames;
    std::map<std::string, TexAnimClip> m_clips;
};

// Registers the type with the "texanim" extension (the graphics object does
// it when it is made).
void RegisterTextureAnimationResource();
