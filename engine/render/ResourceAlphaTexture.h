#pragma once
#include "engine/render/ResourceTexture.h"

// "alpha_texture": a colour image and an alpha image (any image files) in
// one file; the alpha image's grey becomes the colour image's alpha.
class cResourceAlphaTexture : public cResourceType<cResourceAlphaTexture, cResourceTexture> {
public:
    static constexpr const char* kTypeName = "alpha_texture";

    using cResourceType::cResourceType;
    // False only when the bytes cannot be read; a file that gives no texture
    // is logged as an error and leaves the resource without one.
    bool Load() override;
};

// The texture of an AIMG file from the stream's start: with the default
// texture format DXT3 a DXT3 texture of power-of-two size showing the
// picture's part, otherwise an A8R8G8B8 texture of the picture's size. A
// missing or unreadable alpha image leaves the colour image's own alpha.
// Null when the colour length does not fit or the colour image is unreadable.
cDirectXTexture* LoadAlphaImageTexture(cMemoryStream& stream);
