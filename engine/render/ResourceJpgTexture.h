#pragma once
#include "engine/render/ResourceTexture.h"

// "jpg_texture": a JPEG decoded into an A8R8G8B8 texture (alpha 255).
class cResourceJpgTexture : public cResourceType<cResourceJpgTexture, cResourceTexture> {
public:
    static constexpr const char* kTypeName = "jpg_texture";

    using cResourceType::cResourceType;
    // False only when the bytes cannot be read; otherwise the texture is
    // held whatever the decoding gave (logged when it has no device texture).
    bool Load() override;
    bool CanCompress() const override { return false; }
};

// A managed A8R8G8B8 texture of the JPEG from the stream's position to its
// end; null for an empty stream or an unreadable header. The texture is
// returned whatever the decoding of the pixels gave (a one-channel JPEG
// writes none).
cDirectXTexture* LoadJpegTexture(cMemoryStream& stream);
