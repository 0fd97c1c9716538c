#include "engine/render/TextureFromImage.h"

#include <utility>
#include <vector>

#include "engine/render/DirectXTexture.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/ResourceTexture.h"
#include "engine/image/TextureImage.h"
#include "platform/system/SystemMemory.h"
#include "platform/system/SystemThread.h"

namespace {

// Pictures decoded on the main thread go to the device at once, so the next
// one can decode into the same pixel storage. That matters for blocks the
// heap maps on their own (kHeapMapThreshold and up): a fresh one has its
// pages faulted in and zeroed for each picture and is given back after it,
// which cost more than the decode. Smaller blocks come from the heap's own
// resident memory, so no storage is held for them; nor for a picture larger
// than kKeptDecodeStorage, so one rare large picture is not held for the rest
// of the process.
constexpr size_t kKeptDecodeStorage = 4u << 20;

std::vector<uint8_t>& MainThreadDecodeStorage() {
    static std::vector<uint8_t> storage;
    return storage;
}

cDirectXTexture* MakeTexture(cTextureImage& decoded, bool uploadNow) {
    cImage& level = decoded.image;
    auto* texture = uploadNow ? new cDirectXTexture(level.width, level.height, level.format, level.pixels.data(),
                                                    level.pixels.size(), level.pitch, cDirectXTexture::UploadNow{})
                              : new cDirectXTexture(level.width, level.height, level.format, std::move(level.pixels),
                                                    level.pitch);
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

} // namespace

cDirectXTexture* CreateTextureFromImage(cMemoryStream& stream, int requestedFormat, bool /*managed*/) {
    const uint32_t position = stream.Position(), size = stream.Size();
    const cByteSpan bytes = position < size ? cByteSpan(stream.GetData() + position, size - position) : cByteSpan();
    const bool uploadNow = IsMainThread() && cDirectXGraphics::GetGfxDevice();
    cTextureImage decoded;
    if (uploadNow)
        decoded.image.pixels.swap(MainThreadDecodeStorage());
    if (!DecodeTextureImage(bytes, requestedFormat, GetDefaultTextureFormat(), decoded)) {
        LOG_ERR("Loading image failed: %x\n", kImageInvalidData);
        return new cDirectXTexture();
    }
    cDirectXTexture* texture = MakeTexture(decoded, uploadNow);
    const size_t storage = decoded.image.pixels.capacity();
    if (uploadNow && storage >= kHeapMapThreshold && storage <= kKeptDecodeStorage)
        MainThreadDecodeStorage().swap(decoded.image.pixels);
    return texture;
}

cDirectXTexture* CreateTextureFromDecoded(cTextureImage& decoded) { return MakeTexture(decoded, false); }
