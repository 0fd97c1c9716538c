#include "engine/render/ResourceImageTexture.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/StringUtils.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/TextureFromImage.h"

bool cResourceImageTexture::Load() {
    cMemoryStream bytes;
    if (!ReadSource(bytes))
        return false;
    cDirectXTexture* texture = CreateTextureFromImage(bytes, kPixelUnknown, true);
    // The decoder's line says what failed, this one which texture it was.
    if (texture->IsEmpty())
        LOG_ERR("Texture \"%s\" from %s has no picture", GetName().c_str(), GetSource().DescribeOrigin().c_str());
    SetTexture(texture);
    return true;
}

bool cResourceImageTexture::CanCompress() const {
    const std::string path = ToLower(GetSource().GetPath());
    auto endsWith = [&](const char* tail) {
        const std::string t(tail);
        return path.size() >= t.size() && path.compare(path.size() - t.size(), t.size(), t) == 0;
    };
    return !endsWith("jpg") && !endsWith("png");
}
