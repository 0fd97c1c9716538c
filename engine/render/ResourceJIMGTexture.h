#pragma once
#include "engine/render/ResourceTexture.h"

// "jimg_texture": a colour JPEG and an alpha JPEG in one file, decoded into
// one A8R8G8B8 texture of the colour image's size.
class cResourceJIMGTexture : public cResourceType<cResourceJIMGTexture, cResourceTexture> {
public:
    static constexpr const char* kTypeName = "jimg_texture";

    using cResourceType::cResourceType;
    bool Load() override;
    bool CanCompress() const override { return false; }
};

// As LoadJpegTexture, for the JIMG layout: null when the part lengths do not
// fit the bytes or the colour header is unreadable. The alpha covers only
// the rows and columns both images have.
cDirectXTexture* LoadJimgTexture(cMemoryStream& stream);
