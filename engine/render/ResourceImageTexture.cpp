#include "engine/render/ResourceImageTexture.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/StringUtils.h"
#include "engine/image/TextureImage.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/TextureFromImage.h"
#include "engine/resources/ResourceManager.h"

struct cResourceImageTexture::sAhead {
    // The default format the picture was decoded for: one that changed
    // before the load makes the load decode again.
    int defaultFormat = 0;
    // Empty (kind none) when the bytes did not decode.
    std::future<cTextureImage> picture;
};

cResourceImageTexture::cResourceImageTexture(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cResourceImageTexture::~cResourceImageTexture() = default;

bool cResourceImageTexture::DecodeAhead() {
    if (m_ahead || GetRefCount() > 0)
        return false;
    auto bytes = std::make_shared<cMemoryStream>();
    if (!ReadSource(*bytes))
        return false;
    auto ahead = std::make_unique<sAhead>();
    ahead->defaultFormat = GetDefaultTextureFormat();
    ahead->picture = std::async(std::launch::async, [bytes, format = ahead->defaultFormat] {
        cTextureImage decoded;
        const cByteSpan span(bytes->GetData(), bytes->Size());
        if (!DecodeTextureImage(span, kPixelUnknown, format, decoded))
            decoded = cTextureImage();
        return decoded;
    });
    m_ahead = std::move(ahead);
    return true;
}

int cResourceImageTexture::DropUnclaimedDecodes() {
    cResourceManager* manager = cResourceManager::Instance();
    cScopedLock lock(manager->GetLock());
    int dropped = 0;
    for (const auto& entry : ResourceRegistry<cResourceTexture>::GetMap()) {
        auto* image = dynamic_cast<cResourceImageTexture*>(entry.second);
        if (image && image->m_ahead) {
            image->m_ahead.reset();
            ++dropped;
        }
    }
    return dropped;
}

bool cResourceImageTexture::Load() {
    if (std::unique_ptr<sAhead> ahead = std::move(m_ahead)) {
        cTextureImage decoded = ahead->picture.get();
        // A picture that failed, or was made for another format, is decoded
        // again below, which logs what failed.
        if (decoded.kind != TextureImageKind::kNone && ahead->defaultFormat == GetDefaultTextureFormat()) {
            SetTexture(CreateTextureFromDecoded(decoded));
            return true;
        }
    }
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
