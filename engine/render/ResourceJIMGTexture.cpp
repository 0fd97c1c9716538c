/*
 * Turns a two-part JPEG source into the held texture; unreadable bytes fail the load, while a
 * failed decode is only logged.
 */
#include "engine/render/ResourceJIMGTexture.h"

#include "engine/render/DirectXTexture.h"
#include "engine/render/ResourceJpgTexture.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"

bool cResourceJIMGTexture::Load() {
    cMemoryStream bytes;
    if (!ReadSource(bytes))
        return false;
    SetTexture(LoadJimgTexture(bytes));
    if (!GetTexture() || GetTexture()->IsEmpty())
        LOG_ERR("Texture ['%s'] loading failed.\n", GetName().c_str());
    return true;
}
