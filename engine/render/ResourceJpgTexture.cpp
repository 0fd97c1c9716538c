#include "engine/render/ResourceJpgTexture.h"

#include "engine/render/DirectXTexture.h"
#include "engine/image/JpegImageReader.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"

namespace {

// Both JPEG layouts decode the same way once their reader has the bytes.
template <class Reader>
cDirectXTexture* LoadWithReader(cMemoryStream& stream) {
    if (!stream.GetData() || stream.Position() >= stream.Size())
        return nullptr;
    Reader reader(stream.GetData() + stream.Position(), stream.Size() - stream.Position());
    uint32_t width = 0, height = 0;
    if (reader.ReadHeader(width, height) < 0)
        return nullptr;
    auto* texture = new cDirectXTexture(width, height, kPixelA8R8G8B8, cDirectXTexture::kManaged);
    const cDirectXTexture::Locked locked = texture->Lock();
    if (locked.bits) {
        const int decoded = reader.Decode(locked.bits, static_cast<uint32_t>(locked.pitch));
        texture->Unlock();
        // Pixels a damaged body left half written (or an alpha half that
        // never came) would show as a picture; the caller gets the empty
        // texture every other bad image file gives.
        if (decoded < 0) {
            delete texture;
            return new cDirectXTexture();
        }
    }
    return texture;
}

} // namespace

cDirectXTexture* LoadJpegTexture(cMemoryStream& stream) { return LoadWithReader<cJpegImageReader>(stream); }

cDirectXTexture* LoadJimgTexture(cMemoryStream& stream) { return LoadWithReader<cJimgImageReader>(stream); }

bool cResourceJpgTexture::Load() {
    cMemoryStream bytes;
    if (!ReadSource(bytes))
        return false;
    SetTexture(LoadJpegTexture(bytes));
    if (!GetTexture() || GetTexture()->IsEmpty())
        LOG_ERR("Texture ['%s'] loading failed.\n", GetName().c_str());
    return true;
}
