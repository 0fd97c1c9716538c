#include "ResourceJIMGTexture.h"

#include "DirectXTexture.h"
#include "ResourceJpgTexture.h"
#include "Log.h"
#include "MemoryStream.h"

bool cResourceJIMGTexture::Load() {
    cMemoryStream bytes;
    if (!ReadSource(bytes))
        return false;
    SetTexture(LoadJimgTexture(bytes));
    if (!GetTexture() || GetTexture()->IsEmpty())
        LOG_ERR("Texture ['%s'] loading failed.\n", GetName().c_str());
    return true;
}
