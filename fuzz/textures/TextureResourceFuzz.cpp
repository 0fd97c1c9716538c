// Texture resources on arbitrary bytes, loaded and uploaded through the
// device as a game's textures are: the first byte picks the texture type
// (low bits) and the default texture format (high bit), the rest is the
// file. Whatever texture the load gives is drawn with, so the device
// uploads it.
#include <cstddef>
#include <cstdint>

#include "engine/core/MemoryStream.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/render/ResourceAlphaTexture.h"
#include "engine/render/ResourceDDSTexture.h"
#include "engine/render/ResourceImageTexture.h"
#include "engine/render/ResourceJIMGTexture.h"
#include "engine/render/ResourceJpgTexture.h"
#include "engine/render/ResourceTexture.h"
#include "engine/resources/ResourceManager.h"
#include "fuzz/FuzzDevice.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/textures/TextureFuzz.h"

namespace {

const char* const kTypes[] = {cResourceImageTexture::kTypeName, cResourceDDSTexture::kTypeName,
                              cResourceJpgTexture::kTypeName, cResourceJIMGTexture::kTypeName,
                              cResourceAlphaTexture::kTypeName};
constexpr size_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

void CheckTexture(const cDirectXTexture* texture) {
    if (!texture || texture->IsEmpty())
        return;
    FuzzRequire(texture->GetImageWidth() <= texture->GetLevelWidth() &&
                texture->GetImageHeight() <= texture->GetLevelHeight());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;
    PrepareImageFuzzing();
    MakeFuzzDevice();
    cDirectXGraphics::Instance()->SetHighQualityTextures((data[0] & 0x80) != 0);
    const char* type = kTypes[(data[0] & 0x7F) % kTypeCount];
    cSharedPtr<cStream> bytes(new cMemoryStream(data + 1, static_cast<uint32_t>(size - 1)));
    cResource* resource = cResourceManager::Instance()->CreateResource(type, "fuzz", cResourceSource(bytes, ""));
    auto* texture = dynamic_cast<cResourceTexture*>(resource);
    FuzzRequire(texture != nullptr);
    texture->AddRef();
    CheckTexture(texture->GetTexture());
    DrawWithTexture(texture->GetTexture());
    cResourceInfo info;
    texture->GetInfo(info);
    texture->Release();
    FuzzRequire(texture->GetTexture() == nullptr);
    delete resource;
    return 0;
}
