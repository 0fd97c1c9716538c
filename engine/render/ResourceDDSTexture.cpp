#include "engine/render/ResourceDDSTexture.h"

#include "engine/image/DdsReader.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"

bool cResourceDDSTexture::Load() {
    cMemoryStream bytes;
    if (!ReadSource(bytes)) {
        LOG_ERR("DDS Texture ['%s'] loading failed.\n", GetName().c_str());
        return false;
    }
    cDdsLevel level;
    switch (ReadDdsLevel(cByteSpan(bytes.GetData(), bytes.Size()), level)) {
    case DdsLevelResult::kOk:
        break;
    case DdsLevelResult::kUnrecognized:
        // Not a format the loader copies: reported like an unsupported one.
        LOG_ERR("DXT format unrecognized");
        LOG_ERR("Texture ['%s'] loading failed. DXT textures is not supported.\n", GetName().c_str());
        return true;
    case DdsLevelResult::kNotDds:
    case DdsLevelResult::kBadSize:
    case DdsLevelResult::kTruncated:
        LOG_ERR("DDS Texture ['%s'] loading failed: the header's size does not fit the data.\n", GetName().c_str());
        SetTexture(new cDirectXTexture());
        return true;
    }
    const cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    if (!graphics || !graphics->IsFormatSupported(level.format)) {
        LOG_ERR("Texture ['%s'] loading failed. DXT textures is not supported.\n", GetName().c_str());
        return true;
    }
    // On the drawing thread the level goes to the device straight from the
    // file's bytes; a loader thread's copy waits for the device there.
    SetTexture(new cDirectXTexture(level.width, level.height, level.format, level.data, level.dataSize, level.pitch,
                                   cDirectXTexture::UploadNow{}));
    return true;
}
