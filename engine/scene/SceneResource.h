#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/ResourceType.h"
#include "engine/scene/SceneData.h"

class cStream;
class cXmlNode;

// The binary "rscene" form: a 64-byte header of eight {offset, count} pairs
// (offsets counted from the end of the header), then the sections. Nothing
// in it is trusted: a reader checks every section, range and index before
// the scene is used.
namespace scene_format {
constexpr uint32_t kSectionCount = 8;
constexpr uint32_t kHeaderSize = kSectionCount * 8;
enum eSection : uint32_t {
    kCharacters = 0,
    kStringOffsets,
    kNodes,
    kMatrices,
    kColours,
    kClips,
    kProperties,
    kMotionKeys,
};
// Bytes of one element of each section in the file.
constexpr uint32_t kElementSize[kSectionCount] = {1, 4, 72, 64, 16, 8, 8, 32};
// Deeper node trees are refused when read and cut when compiled: objects
// are built from them recursively.
constexpr int kMaxDepth = 256;

struct sSection {
    uint32_t offset = 0;
    uint32_t count = 0;
};

// The file form of a scene's tables: the header, then the sections back to
// back in section order. Run-time words of nodes and keys are written as 0.
void WriteSceneBinary(const cSceneData& data, std::vector<uint8_t>& out);
// Reads the sections and checks them (see cSceneResource::ReadBinary).
// False with a reason, and out left empty, for a file that fails a check.
bool ReadSceneBinary(const uint8_t* bytes, size_t size, cSceneData& out, std::string& reason);
// The checks of the tables alone: ranges, indices, string offsets and the
// tree shape (each node below at most one parent, children after it, depth
// bounded).
bool ValidateSceneData(const cSceneData& data, std::string& reason);
} // namespace scene_format

// A scene resource ("scene_resource", files ".rscene"): a loose file holds
// the scene as XML text and is compiled when it loads; a pack entry holds
// the binary form. Saving writes the binary form, which is how text scenes
// go into packs.
class cSceneResource : public cResourceType<cSceneResource> {
public:
    static constexpr const char* kTypeName = "scene_resource";
    static constexpr const char* kExtension = "rscene";

    using cResourceType::cResourceType;
    ~cSceneResource() override;

    // Binary from a pack entry, compiled XML text from a loose file. False
    // when the bytes cannot be read; a scene that fails its checks or does
    // not parse leaves the resource empty (logged).
    bool Load() override;
    bool Unload() override;
    // The binary form when a scene is held, else the raw source bytes.
    void Save(cStream& stream) override;
    // Compiles the element as the scene text of this resource.
    void LoadFromXml(const cXmlNode& element) override;
    bool CanCompress() const override { return true; }
    bool CanSaveUnloaded() const override { return false; }

    // The first node, or null without a scene.
    const cSceneNode* GetRoot() const;
    const cSceneData* GetData() const { return m_data.get(); }
    // "a/b/c": without a start node the first name must be the root's and
    // the rest is looked up below it; with one, the first child of start
    // named a, then below it. Null when a step has no match.
    const cSceneNode* FindNode(const std::string& path, const cSceneNode* start) const;

    // Reads the binary form from the stream's position to its end. A file
    // whose sections, ranges or indices do not lie inside it, or whose
    // children do not follow their parent, gives an empty scene and a log
    // line naming the fault.
    static std::unique_ptr<cSceneData> ReadBinary(cStream& stream);

private:
    void SetData(std::unique_ptr<cSceneData> data);

    std::unique_ptr<cSceneData> m_data;
};

// Makes "scene_resource" and the ".rscene" extension known to the resource
// manager (the scene manager does it when it is created).
void RegisterSceneResource();
