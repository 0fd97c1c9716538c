#pragma once
#include "engine/render/ResourceTexture.h"

// "dds_texture": the first level of a DDS file copied straight into a
// texture (DXT1, DXT3, DXT5, or A8R8G8B8 by its exact masks).
class cResourceDDSTexture : public cResourceType<cResourceDDSTexture, cResourceTexture> {
public:
    static constexpr const char* kTypeName = "dds_texture";

    using cResourceType::cResourceType;
    // False only when the bytes cannot be read. A header the data cannot
    // back gives an empty texture; a format the device lacks keeps the
    // texture held before; both are logged.
    bool Load() override;
    bool CanCompress() const override { return false; }
};
