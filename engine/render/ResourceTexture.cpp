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

cResourceTexture::cResourceTexture(const std::string& name, const cResourceSource& source) : cResource(name, source) {}

cResourceTexture::~cResourceTexture() { ReleaseTexture(m_texture.exchange(nullptr)); }

bool cResourceTexture::Unload() {
    ReleaseTexture(m_texture.exchange(nullptr));
    return true;
}

void cResourceTexture::SetTexture(cDirectXTexture* texture) {
    cDirectXTexture* old = m_texture.exchange(texture, std::memory_order_acq_rel);
    if (old != texture)
        ReleaseTexture(old);
}

bool cResourceTexture::ReadSource(cMemoryStream& bytes) const {
    if (!GetSource().ReadTo(bytes))
        return false;
    bytes.Seek(0, cStream::kBegin);
    return true;
}

void cResourceTexture::Register() { ResourceRegistry<cResourceTexture>::Register(this); }

void cResourceTexture::Unregister() { ResourceRegistry<cResourceTexture>::Unregister(this); }

void cResourceTexture::GetInfo(cResourceInfo& info) {
    info.name = GetName();
    const cDirectXTexture* texture = GetTexture();
    info.size = texture ? static_cast<uint32_t>(texture->GetMemorySize()) : 0;
}

int GetDefaultTextureFormat() {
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
        for (int i = 0; i < references; ++i)
            texture->AddRef();
    }
}

void RegisterTextureResourceTypes() {
    cResourceManager* manager = cResourceManager::Instance();
    struct Type {
        const char* name;
        cResourceManager::Factory factory;
        std::vector<const char*> extensions;
    };
    const Type types[] = {
        {cResourceDDSTexture::kTypeName,
         [](const std::string& n, const cResourceSource& s) -> cResource* { return new cResourceDDSTexture(n, s); },
         {"dds"}},
        {cResourceJpgTexture::kTypeName,
         [](const std::string& n, const cResourceSource& s) -> cResource* { return new cResourceJpgTexture(n, s); },
         {"jpg"}},
        {cResourceJIMGTexture::kTypeName,
         [](const std::string& n, const cResourceSource& s) -> cResource* { return new cResourceJIMGTexture(n, s); },
         {"jimg"}},
        {cResourceAlphaTexture::kTypeName,
         [](const std::string& n, const cResourceSource& s) -> cResource* { return new cResourceAlphaTexture(n, s); },
         {"aimg"}},
        {cResourceImageTexture::kTypeName,
         [](const std::string& n, const cResourceSource& s) -> cResource* { return new cResourceImageTexture(n, s); },
         {"png", "pvr", "tga", "bmp", "gtf", "gim"}},
    };
    for (const Type& type : types) {
        manager->RegisterType(type.name, type.factory);
        for (const char* extension : type.extensions)
            manager->RegisterExtension(extension, type.name);
    }
}
