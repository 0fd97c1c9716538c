#pragma once
#include "engine/render/ResourceTexture.h"

// The generic "texture" type: an encoded image file (PNG, TGA, BMP, DDS,
// PVR, GIM) decoded in the default texture format (DDS files keep theirs).
class cResourceImageTexture : public cResourceType<cResourceImageTexture, cResourceTexture> {
public:
    static constexpr const char* kTypeName = "texture";

    using cResourceType::cResourceType;
    // False only when the bytes cannot be read; a file that decodes to
    // nothing leaves an empty texture (logged).
    bool Load() override;
    // Files that are compressed already (by their file name) are stored as they are.
    bool CanCompress() const override;
};
