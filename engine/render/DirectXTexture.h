#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/DeviceResource.h"
#include "platform/gfx/GfxTypes.h"
#include "engine/image/PixelFormat.h"

class cGfxTexture;

// The renderer's texture: one level, the size of the picture inside it, the
// engine pixel format, and the scale from picture to texture coordinates
// when the level is larger than the picture. Render targets join the
// device-resource list; a 0 x 0 render target follows the back-buffer size.
class cDirectXTexture : public cDeviceResource {
public:
    // A dynamic texture keeps its pixels beside the device's copy, for a
    // picture written anew every frame (a movie): its next lock then reads
    // nothing back from the device, which would wait for the draws under way.
    enum Kind { kManaged = 0, kDynamic = 1, kRenderTarget = 2 };

    struct Locked {
        uint8_t* bits = nullptr;
        int32_t pitch = 0;
        uint32_t height = 0;
    };

    // An empty texture (no device texture).
    cDirectXTexture() = default;
    // An empty texture of the size, format and kind.
    cDirectXTexture(uint32_t width, uint32_t height, int format, int kind);
    // A managed texture filled from pixels (rows of sourcePitch bytes, or
    // sourceSize / height when the pitch is 0). Retried at power-of-two size
    // when the exact size cannot be made; the extra area is zero.
    cDirectXTexture(uint32_t width, uint32_t height, int format, const void* source, size_t sourceSize,
                    uint32_t sourcePitch);
    // The same, taking the pixels over without a copy when their rows are
    // tight and the device takes the exact size (else they are copied).
    cDirectXTexture(uint32_t width, uint32_t height, int format, std::vector<uint8_t>&& pixels, uint32_t pitch);
    // The same, its pixels sent to the device now (on the main thread) from
    // the caller's rows when they are tight and the device takes the exact
    // size: the texture then keeps no copy of them, so the caller may reuse
    // the bytes at once. Otherwise made as the copying constructor makes it.
    struct UploadNow {};
    cDirectXTexture(uint32_t width, uint32_t height, int format, const void* source, size_t sourceSize,
                    uint32_t pitch, UploadNow);
    ~cDirectXTexture() override;

    Locked Lock();
    void Unlock();
    void Bind(int stage);
    // Uploads the pixels now (main thread): the first draw then finds them there.
    void Preload();
    // Shows only the top-left width x height of the level.
    void SetImageSize(uint32_t width, uint32_t height);
    void CopyFrom(const cDirectXTexture& other);
    uint64_t GetMemorySize() const;

    void OnLostDevice() override;
    void OnResetDevice() override;

    bool IsEmpty() const { return !m_texture; }
    uint32_t GetImageWidth() const { return m_imageWidth; }
    uint32_t GetImageHeight() const { return m_imageHeight; }
    uint32_t GetLevelWidth() const { return m_desc.width; }
    uint32_t GetLevelHeight() const { return m_desc.height; }
    int GetFormat() const { return m_format; }
    float GetUScale() const { return m_uScale; }
    float GetVScale() const { return m_vScale; }
    bool IsRenderTarget() const { return m_renderTarget; }
    bool IsBackBufferSized() const { return m_backBufferSized; }
    const GfxSurfaceDesc& GetDesc() const { return m_desc; }
    const std::shared_ptr<cGfxTexture>& GetGfxTexture() const { return m_texture; }

private:
    void CreateLevel(uint32_t width, uint32_t height, uint32_t usage, uint32_t gfxFormat, uint32_t pool);
    // Takes on the device texture just made for a level of exactly this size.
    void AdoptLevel(uint32_t width, uint32_t height, int format);
    void CreateFilled(uint32_t width, uint32_t height, int format, const uint8_t* source, size_t sourceSize,
                      uint32_t sourcePitch);
    void RefreshDesc();
    void ComputeScales();

    uint32_t m_imageWidth = 0;
    uint32_t m_imageHeight = 0;
    int m_format = kPixelUnknown;
    float m_uScale = 1.0f;
    float m_vScale = 1.0f;
    float m_wScale = 1.0f;
    bool m_renderTarget = false;
    bool m_backBufferSized = false;
    std::shared_ptr<cGfxTexture> m_texture;
    GfxSurfaceDesc m_desc;
    uint32_t m_pool = GFXPOOL_FORCE_DWORD;
};

// Device format of an engine format (0 for formats the device has none for), and back.
uint32_t PixelFormatToGfx(int format);
int PixelFormatFromGfx(uint32_t gfxFormat);

// Unbinds whatever texture the stage has.
void UnbindTexture(int stage);
// Deletes a texture from any thread. The stage caches (the graphics object's
// bound textures and the device's) belong to the main thread: there the
// texture leaves every stage it is bound to and goes at once; released on
// another thread it waits for the main thread's next frame start.
void ReleaseTexture(cDirectXTexture* texture);
// Main thread: deletes the textures other threads released.
void DeleteReleasedTextures();
// An A8R8G8B8 render target of the back-buffer size.
cDirectXTexture* CreateScreenRenderTarget();
// A 1 x 1 opaque white texture.
cDirectXTexture* CreateWhiteTexture();
