#pragma once
#include <atomic>
#include <string>

#include "engine/resources/ResourceType.h"

class cDirectXTexture;
class cMemoryStream;

// Base of every texture resource type ("itexture"): holds the texture its
// Load made (none while unloaded). All texture types share one name
// registry, so a texture is found by name whatever its file type. Users
// keep a reference to the resource and ask it for the texture each time they
// bind, so a reload (ReloadAllTextures) never leaves them a deleted texture.
class cResourceTexture : public cResourceType<cResourceTexture> {
public:
    static constexpr const char* kTypeName = "itexture";

    cResourceTexture(const std::string& name, const cResourceSource& source);
    ~cResourceTexture() override;

    bool Unload() override;
    void GetInfo(cResourceInfo& info) override;
    bool CanSaveUnloaded() const override { return true; }

    // A hook the types may fill; the base does nothing.
    virtual void OnTextureHook() {}
    // The texture of the last load (null while unloaded; may have no device
    // texture when the file could not be used).
    cDirectXTexture* GetTexture() const { return m_texture.load(std::memory_order_acquire); }

protected:
    // Holds the texture, deleting the one held before.
    void SetTexture(cDirectXTexture* texture);
    // The resource's bytes into the stream; false (with the stream empty)
    // when they cannot be read.
    bool ReadSource(cMemoryStream& bytes) const;

private:
    std::atomic<cDirectXTexture*> m_texture{nullptr};
};

// The engine format images take when their format is chosen automatically:
// the graphics object's default texture format (A8R8G8B8 without one).
int GetDefaultTextureFormat();

// Loads every referenced texture resource again (with the current default
// format), under the resource manager's lock; reference counts are kept.
void ReloadAllTextures();

// Registers the six texture types (factories, then their file extensions)
// with the resource manager.
void RegisterTextureResourceTypes();

// The texture a handle's resource holds now (null for an empty handle).
inline cDirectXTexture* GetHandleTexture(const cResourcePtr<cResourceTexture>& handle) {
    return handle ? handle->GetTexture() : nullptr;
}
