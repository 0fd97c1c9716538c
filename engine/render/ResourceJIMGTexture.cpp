#include "ResourceJIMGTexture.h"

#include "DirectXTexture.h"
#include "JpegImageReader.h"
#include "Log.h"
#include "MemoryStream.h"

cDirectXTexture* LoadJimgTexture(cMemoryStream& stream) {
    if (!stream.GetData() || stream.Position() >= stream.Size())
        return nullptr;
    cJimgImageReader reader(stream.GetData() + stream.Position(), stream.Size() - stream.Position());
    uint32_t width = 0, height = 0;
    if (reader.ReadHeader(width, height) < 0)
        return nullptr;
    auto* texture = new cDirectXTexture(width, height, kPixelA8R8G8B8, cDirectXTexture::kManaged);
    const cDirectXTexture::Locked locked = texture->Lock();
    if (locked.bits) {
        reader.Decode(locked.bits, static_cast<uint32_t>(locked.pitch));
        texture->Unlock();
    }
    return texture;
}

bool cResourceJIMGTexture::Load() {
    cMemoryStream bytes;
    if (!ReadSource(bytes))
        return false;
    SetTexture(LoadJimgTexture(bytes));
    if (!GetTexture() || GetTexture()->IsEmpty())
        LOG_ERR("Texture ['%s'] loading failed.\n", GetName().c_str());
    return true;
}
