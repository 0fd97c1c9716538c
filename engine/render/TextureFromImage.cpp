#include "engine/render/TextureFromImage.h"

#include "engine/render/DirectXTexture.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/render/ResourceTexture.h"
#include "engine/image/TextureImage.h"

cDirectXTexture* CreateTextureFromImage(cMemoryStream& stream, int requestedFormat, bool /*managed*/) {
    const uint32_t position = stream.Position(), size = stream.Size();
    const cByteSpan bytes = position < size ? cByteSpan(stream.GetData() + position, size - position) : cByteSpan();
    cTextureImage decoded;
    if (!DecodeTextureImage(bytes, requestedFormat, GetDefaultTextureFormat(), decoded)) {
        LOG_ERR("Loading image failed: %x\n", kImageInvalidData);
        return new cDirectXTexture();
    }
    return CreateTextureFromDecoded(decoded);
}

cDirectXTexture* CreateTextureFromDecoded(cTextureImage& decoded) {
    cImage& level = decoded.image;
    auto* texture = new cDirectXTexture(level.width, level.height, level.format, std::move(level.pixels), level.pitch);
    if (texture->IsEmpty()) {
        if (decoded.kind == TextureImageKind::kPvr)
            LOG_ERR("Create texture failed\n");
        return texture;
    }
    // A GIM level is larger than its picture: only the picture is shown.
    if (decoded.width != level.width || decoded.height != level.height)
        texture->SetImageSize(decoded.width, decoded.height);
    return texture;
}
