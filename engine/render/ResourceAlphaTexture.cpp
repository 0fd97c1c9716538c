/*
 * Turns one file holding a colour image and an alpha image into a single texture.
 * LoadAlphaImageTexture splits the bytes, decodes both parts to A8R8G8B8, merges them and creates
 * the texture, and Load hands the result to the resource. The alpha part is optional, whereas a
 * colour part that fails to decode ends in null.
 */
#include "engine/render/ResourceAlphaTexture.h"

#include "engine/render/DirectXTexture.h"
#include "engine/image/DxtCodec.h"
#include "engine/image/ImageConvert.h"
#include "engine/image/ImageFile.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/image/TextureImage.h"

cDirectXTexture* LoadAlphaImageTexture(cMemoryStream& stream) {
    cAlphaImageParts parts;
    if (!stream.GetData() || !SplitAlphaImageFile(cByteSpan(stream.GetData(), stream.Size()), parts)) {
        LOG_WARN("AIMG image: colour length past the end of the data");
        return nullptr;
    }
    cImage alpha;
    bool hasAlpha = false;
    if (!parts.alpha.Empty()) {
        cImage decoded;
        // Both steps must succeed, since the merge below takes alpha in the same A8R8G8B8 layout
        // as the colour.
        hasAlpha = DecodeImageFile(parts.alpha, decoded) && ConvertImage(decoded, kPixelA8R8G8B8, alpha);
    }
    if (!hasAlpha)
        LOG_WARN("AIMG image: alpha image missing or unreadable, the colour image keeps its own alpha");

    cTextureImage colour;
    cImage argb;
    if (!DecodeTextureImage(parts.colour, kPixelA8R8G8B8, kPixelA8R8G8B8, colour) ||
        !ConvertImage(colour.image, kPixelA8R8G8B8, argb)) {
        LOG_WARN("AIMG image: colour image unreadable");
        return nullptr;
    }
    if (hasAlpha)
        MergeAlphaImage(argb, alpha);

    cImage level;
    if (GetDefaultTextureFormat() == kPixelDXT3) {
        // Low quality: a power-of-two DXT3 level; the picture in its corner.
        cImage padded;
        if (!PadImage(argb, NextPowerOfTwo32(argb.width), NextPowerOfTwo32(argb.height), padded) ||
            !EncodeDxt3Image(padded, level))
            return nullptr;
    } else {
        level = std::move(argb);
    }
    auto* texture = new cDirectXTexture(level.width, level.height, level.format, level.pixels.data(),
                                        level.pixels.size(), level.pitch);
    // Until it is returned the texture belongs to this function, so an empty one is deleted here
    // and callers see null.
    if (texture->IsEmpty()) {
        delete texture;
        return nullptr;
    }
    // Padding makes the level larger than the picture: 300 by 200 becomes 512 by 256, and the
    // texture is then given 300 by 200 as its image size.
    if (colour.width != level.width || colour.height != level.height)
        texture->SetImageSize(colour.width, colour.height);
    return texture;
}

bool cResourceAlphaTexture::Load() {
    cMemoryStream bytes;
    if (!ReadSource(bytes))
        return false;
    if (bytes.Size() == 0)
        LOG_ERR("Texture ['%s' ] empty.\n", GetName().c_str());
    SetTexture(LoadAlphaImageTexture(bytes));
    // A texture that cannot be made is reported; the program goes on without it.
    if (!GetTexture() || GetTexture()->IsEmpty())
        LOG_ERR("Texture ['%s' ] empty.\n", GetName().c_str());
    return true;
}
