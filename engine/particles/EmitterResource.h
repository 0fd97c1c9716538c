#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/particles/EmitterLayer.h"
#include "engine/render/ResourceTexture.h"
#include "engine/resources/ResourceType.h"

class cStream;

// What an "emitter" file holds: its layers in file order, the texture of
// all its particles, the name under which its emitter answers clip
// requests, and whether a new emitter loops.
//
// File (little-endian): uint32 layer count, the layers (each an emitter
// controller list and a particle controller list: uint32 count, then per
// controller uint32 kind, uint32 mode, uint8 flag and its keys), then the
// texture name and the clip name (uint32 length and bytes each) and a
// uint8 loop flag.
class cEmitterData {
public:
    // More layers than this make a file bad: every layer costs a state per
    // emitter, so the count is bounded by what an effect can use, not only
    // by the bytes left.
    static constexpr uint32_t kMaxLayers = 64;

    // Reads a whole file (the texture is only named, not looked up). False
    // with the reason in error; the data is then empty.
    bool Read(cStream& stream, std::string& error);
    bool Write(cStream& stream) const;
    // Looks the named texture up and holds a reference to it (none for an
    // empty or unknown name).
    void BindTexture();

    std::vector<std::unique_ptr<cEmitterLayer>> m_layers;
    cResourcePtr<cResourceTexture> m_texture;
    std::string m_textureName;
    std::string m_clipName;
    bool m_loop = false;
};

// The "emitter" resource: one file, read into its data on the first
// reference. Packs keep the file's bytes as they are (the base Save).
class cEmitterResource : public cResourceType<cEmitterResource> {
public:
    static constexpr const char* kTypeName = "emitter";

    cEmitterResource(const std::string& name, const cResourceSource& source);
    ~cEmitterResource() override;

    // A source that cannot be read keeps the data read before; a bad file
    // is logged and leaves no data.
    bool Load() override;
    bool Unload() override;

    // The data, or null (not loaded, or the file was bad).
    cEmitterData* GetData() const { return m_data.get(); }

private:
    std::unique_ptr<cEmitterData> m_data;
};

// Registers the "emitter" type and its file extension with the resource manager.
void RegisterEmitterResource();
