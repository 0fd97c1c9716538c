/*
 * Keeps the one texture a resource's Load made behind an atomic pointer, which GetTexture reads
 * without taking a lock. SetTexture, Unload and the destructor swap the pointer first and release
 * the old texture afterwards. The JPEG types read their bytes with ReadSource, decode them and
 * pass the result to SetTexture. ReloadAllTextures drives referenced textures through unload and
 * load again by way of their reference counts.
 */
#include "engine/render/ResourceTexture.h"

#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "engine/render/DirectXTexture.h"
#include "engine/core/Lock.h"
#include "engine/core/MemoryStream.h"
#include "engine/render/ResourceAlphaTexture.h"
#include "engine/render/ResourceDDSTexture.h"
#include "engine/render/ResourceImageTexture.h"
#include "engine/render/ResourceJIMGTexture.h"
#include "engine/render/ResourceJpgTexture.h"
#include "engine/resources/ResourceManager.h"

cResourceTexture::cResourceTexture(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cResourceTexture::~cResourceTexture() { ReleaseTexture(m_texture.exchange(nullptr)); }

bool cResourceTexture::Unload() {
    ReleaseTexture(m_texture.exchange(nullptr));
    return true;
}

void cResourceTexture::SetTexture(cDirectXTexture* texture) {
    cDirectXTexture* old = m_texture.exchange(texture, std::memory_order_acq_rel);
    // Setting the texture already held must not release it, as the pointer stays in use.
    if (old != texture)
        ReleaseTexture(old);
}

bool cResourceTexture::ReadSource(cMemoryStream& bytes) const {
    if (!GetSource().ReadTo(bytes))
        return false;
    // The JPEG loaders decode from the stream's position to its end, so a stream left at its end
    // would look empty to them.
    bytes.Seek(0, cStream::kBegin);
    return true;
}

void cResourceTexture::GetInfo(cResourceInfo& info) {
    info.name = GetName();
    const cDirectXTexture* texture = GetTexture();
    info.size = texture ? static_cast<uint32_t>(texture->GetMemorySize()) : 0;
}

int GetDefaultTextureFormat() {
    // Asks only for an existing graphics object, so a query for the format does not create one as
    // a side effect.
    const cDirectXGraphics* graphics = cDirectXGraphics::InstanceIfCreated();
    return graphics ? graphics->GetDefaultTextureFormat() : kPixelA8R8G8B8;
}

void ReloadAllTextures() {
    cResourceManager* manager = cResourceManager::Instance();
    cScopedLock lock(manager->GetLock());
    // A copy: loading may register nothing new, but the walk must not depend on it.
    std::vector<cResourceTexture*> textures;
    for (const auto& entry : ResourceRegistry<cResourceTexture>::GetMap())
        textures.push_back(entry.second);
    for (cResourceTexture* texture : textures) {
        const int references = texture->GetRefCount();
        if (references <= 0)
            continue;
        // Down to no reference unloads, the first one back loads with the
        // current default format; the count ends where it was.
        for (int i = 0; i < references; ++i)
            texture->DecRef();
        // With three references the count runs 3, 2, 1, 0 and back to 3, so the texture loads
        // once, not three times.
        for (int i = 0; i < references; ++i)
            texture->AddRef();
    }
}

void RegisterTextureResourceTypes() {
    cResourceManager* manager = cResourceManager::Instance();
    manager->RegisterType<cResourceDDSTexture>({"dds"});
    manager->RegisterType<cResourceJpgTexture>({"jpg"});
    manager->RegisterType<cResourceJIMGTexture>({"jimg"});
    manager->RegisterType<cResourceAlphaTexture>({"aimg"});
    manager->RegisterType<cResourceImageTexture>({"png", "pvr", "tga", "bmp", "gtf", "gim"});
}
