/*
 * Makes one-level device textures, fills them from picture rows and sees to their loss, remaking
 * and release. The filling constructors that can avoid a copy try that first and fall back to
 * CreateFilled, which may settle for a larger power-of-two level; the scales then map the picture
 * onto its part of that level. Render targets are registered device resources: a lost device drops
 * their texture and a reset makes it again from the description kept in m_desc. ReleaseTexture
 * routes deletion to the main thread through a locked list, since the stage caches are used there.
 */
#include "engine/render/DirectXTexture.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/render/DirectXGraphics.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxFormat.h"
#include "engine/core/Log.h"
#include "engine/math/MathUtils.h"
#include "platform/system/SystemThread.h"

uint32_t PixelFormatToGfx(int format) {
    switch (format) {
    case kPixelR8G8B8: return GFXFMT_R8G8B8;
    case kPixelA8R8G8B8: return GFXFMT_A8R8G8B8;
    case kPixelX8R8G8B8: return GFXFMT_X8R8G8B8;
    case kPixelR5G6B5: return GFXFMT_R5G6B5;
    case kPixelA1R5G5B5: return GFXFMT_A1R5G5B5;
    case kPixelA4R4G4B4: return GFXFMT_A4R4G4B4;
    case kPixelV8U8: return GFXFMT_V8U8;
    case kPixelYUY2: return GFXFMT_YUY2;
    case kPixelDXT5: return GFXFMT_DXT5;
    case kPixelDXT3: return GFXFMT_DXT3;
    case kPixelDXT1: return GFXFMT_DXT1;
    default: return GFXFMT_UNKNOWN;
    }
}

int PixelFormatFromGfx(uint32_t gfxFormat) {
    // Relies on the engine formats from kPixelR8G8B8 to kPixelDXT1 being consecutive values. The
    // test for GFXFMT_UNKNOWN keeps an engine format with no device counterpart from matching an
    // unknown device format.
    for (int f = kPixelR8G8B8; f <= kPixelDXT1; ++f)
        if (PixelFormatToGfx(f) == gfxFormat && gfxFormat != GFXFMT_UNKNOWN)
            return f;
    return kPixelUnknown;
}

cDirectXTexture::cDirectXTexture(uint32_t width, uint32_t height, int format, int kind) {
    m_renderTarget = kind == kRenderTarget;
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    // Zero by zero asks for the back-buffer size. With no device yet the size stays 0, CreateLevel
    // makes no texture, and a render target gets its real size in OnResetDevice.
    if (width == 0 && height == 0) {
        m_backBufferSized = true;
        if (device) {
            width = device->GetPresentParams().backBufferWidth;
            height = device->GetPresentParams().backBufferHeight;
        }
    }
    m_imageWidth = width;
    m_imageHeight = height;
    m_format = format;
    const uint32_t usage = m_renderTarget    ? static_cast<uint32_t>(GFXUSAGE_RENDERTARGET)
                           : kind == kDynamic ? static_cast<uint32_t>(GFXUSAGE_DYNAMIC)
                                              : 0u;
    CreateLevel(width, height, usage, PixelFormatToGfx(format), m_renderTarget ? GFXPOOL_DEFAULT : GFXPOOL_MANAGED);
    // Default-pool textures do not survive a device reset, so a render target must be on the list
    // whose callbacks drop and remake it. Managed textures need no such care.
    if (m_renderTarget)
        RegisterDeviceResource(this);
}

cDirectXTexture::cDirectXTexture(uint32_t width, uint32_t height, int format, const void* source, size_t sourceSize,
                                 uint32_t sourcePitch) {
    CreateFilled(width, height, format, static_cast<const uint8_t*>(source), sourceSize, sourcePitch);
}

cDirectXTexture::cDirectXTexture(uint32_t width, uint32_t height, int format, std::vector<uint8_t>&& pixels,
                                 uint32_t pitch) {
    const uint32_t gfxFormat = PixelFormatToGfx(format);
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    // Tight rows of exactly the level's size become the texture's own copy.
    if (device && gfxFormat != GFXFMT_UNKNOWN && pitch == GfxRowPitch(gfxFormat, width)) {
        m_texture = device->CreateTexture(width, height, gfxFormat, GFXPOOL_MANAGED, std::move(pixels));
        if (m_texture) {
            AdoptLevel(width, height, format);
            return;
        }
    }
    CreateFilled(width, height, format, pixels.data(), pixels.size(), pitch);
}

cDirectXTexture::cDirectXTexture(uint32_t width, uint32_t height, int format, const void* source, size_t sourceSize,
                                 uint32_t pitch, UploadNow) {
    const uint32_t gfxFormat = PixelFormatToGfx(format);
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    const auto* bytes = static_cast<const uint8_t*>(source);
    // The immediate upload is tried only on the main thread and only for tight rows; a loading
    // thread or padded rows go on to CreateFilled.
    if (device && IsMainThread() && gfxFormat != GFXFMT_UNKNOWN && pitch == GfxRowPitch(gfxFormat, width)) {
        m_texture = device->CreateUploadedTexture(width, height, gfxFormat, GFXPOOL_MANAGED, bytes, sourceSize);
        if (m_texture) {
            AdoptLevel(width, height, format);
            return;
        }
    }
    CreateFilled(width, height, format, bytes, sourceSize, pitch);
}

void cDirectXTexture::AdoptLevel(uint32_t width, uint32_t height, int format) {
    m_pool = GFXPOOL_MANAGED;
    // Has to come before ComputeScales, which divides by the level size read here. Picture and
    // level are the same size on this path, so both scales come out as 1.
    RefreshDesc();
    m_imageWidth = width;
    m_imageHeight = height;
    m_format = format;
    ComputeScales();
}

void cDirectXTexture::CreateFilled(uint32_t width, uint32_t height, int format, const uint8_t* src, size_t sourceSize,
                                   uint32_t sourcePitch) {
    const uint32_t gfxFormat = PixelFormatToGfx(format);
    // The exact size is tried first, then each side rounded up to a power of two. A 100 x 60
    // picture may so end up in a 128 x 64 level, with scales 100 / 128 = 0.78125 and 60 / 64 =
    // 0.9375.
    CreateLevel(width, height, 0, gfxFormat, GFXPOOL_MANAGED);
    if (!m_texture)
        CreateLevel(static_cast<uint32_t>(NextPowerOfTwo(static_cast<int>(width))),
                    static_cast<uint32_t>(NextPowerOfTwo(static_cast<int>(height))), 0, gfxFormat, GFXPOOL_MANAGED);
    // When both tries fail, the picture size stays 0 and the format unknown, and IsEmpty returns
    // true; the constructor itself reports nothing more than the log line.
    if (!m_texture) {
        LOG_ERR("Create texture failed ( %x ) w: %i, h: %i\n", static_cast<unsigned>(GFX_ERR_INVALIDCALL),
                static_cast<int>(width), static_cast<int>(height));
        return;
    }
    m_imageWidth = width;
    m_imageHeight = height;
    m_format = format;
    ComputeScales();
    Locked locked = Lock();
    if (!locked.bits)
        return;
    const size_t levelBytes = GfxLevelSize(gfxFormat, m_desc.width, m_desc.height);
    // The level is zero already; copy no more than the source holds.
    if (GfxIsBlockCompressed(gfxFormat)) {
        // Compressed pictures are copied by rows of 4 x 4 blocks and their source rows are taken
        // as tight, so sourcePitch plays no part here. A 64 x 64 DXT1 picture is 16 rows of 128
        // bytes.
        const uint32_t rowBytes = GfxRowPitch(gfxFormat, width);
        const uint32_t rows = GfxRowCount(gfxFormat, height);
        for (uint32_t r = 0; r < rows; ++r) {
            const size_t from = static_cast<size_t>(r) * rowBytes;
            // A block row is copied whole or not at all: the first one that would run past the
            // source or the level ends the copy, and the rest stays zero.
            if (!src || from + rowBytes > sourceSize || static_cast<size_t>(r) * locked.pitch + rowBytes > levelBytes)
                break;
            std::memcpy(locked.bits + static_cast<size_t>(r) * locked.pitch, src + from, rowBytes);
        }
    } else if (height > 0) {
        // Without a given pitch the source is split evenly: 32 bytes for 2 rows make a pitch of
        // 16. Copying the smaller of the two pitches keeps a row from spilling into the next one
        // on either side.
        const size_t pitch = sourcePitch ? sourcePitch : sourceSize / height;
        const size_t row = std::min<size_t>(static_cast<size_t>(locked.pitch), pitch);
        for (uint32_t y = 0; y < height; ++y) {
            // The last row may be short, unlike in the compressed case. With a pitch of 16 and 40
            // source bytes, row 2 starts at 32 and gets the 8 bytes left.
            const size_t from = static_cast<size_t>(y) * pitch;
            if (!src || from >= sourceSize)
                break;
            std::memcpy(locked.bits + static_cast<size_t>(y) * locked.pitch, src + from,
                        std::min(row, sourceSize - from));
        }
    }
    Unlock();
}

cDirectXTexture::~cDirectXTexture() {
    // The flag decides, not the constructor used, because CopyFrom can turn a texture into a
    // render target or back.
    if (m_renderTarget)
        UnregisterDeviceResource(this);
}

// The request is written to m_desc before anything can fail, so a target that could not be made
// now still has its size, format and usage for OnResetDevice. The parameters must stay by value:
// OnResetDevice passes fields of m_desc, which is cleared here before they are used.
void cDirectXTexture::CreateLevel(uint32_t width, uint32_t height, uint32_t usage, uint32_t gfxFormat, uint32_t pool) {
    m_texture.reset();
    m_pool = pool;
    m_desc = GfxSurfaceDesc();
    m_desc.format = gfxFormat;
    m_desc.usage = usage;
    m_desc.pool = pool;
    m_desc.width = width;
    m_desc.height = height;
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    if (!device || width == 0 || height == 0)
        return;
    m_texture = device->CreateTexture(width, height, 1, usage, gfxFormat, pool);
    RefreshDesc();
}

void cDirectXTexture::RefreshDesc() {
    if (m_texture)
        m_texture->GetLevelDesc(0, &m_desc);
}

void cDirectXTexture::ComputeScales() {
    // A level with no size gives scale 1 instead of a division by zero.
    m_uScale = m_desc.width ? static_cast<float>(m_imageWidth) / static_cast<float>(m_desc.width) : 1.0f;
    m_vScale = m_desc.height ? static_cast<float>(m_imageHeight) / static_cast<float>(m_desc.height) : 1.0f;
    m_wScale = 1.0f;
}

cDirectXTexture::Locked cDirectXTexture::Lock() {
    Locked out;
    GfxLockedRect r;
    // Locks the whole level. On failure bits stays null, so callers must test it before writing,
    // and call Unlock only after a lock that succeeded.
    if (!m_texture || m_texture->LockRect(0, &r, nullptr, 0) != GFX_OK || !r.bits) {
        LOG_ERR("texture lock failed");
        return out;
    }
    out.bits = static_cast<uint8_t*>(r.bits);
    out.pitch = r.pitch;
    out.height = m_desc.height;
    return out;
}

void cDirectXTexture::Unlock() {
    if (m_texture)
        m_texture->UnlockRect(0);
}

void cDirectXTexture::Bind(int stage) {
    // Binding goes through the graphics object so that its record of bound textures stays right;
    // before that object exists nothing happens.
    if (cDirectXGraphics* g = cDirectXGraphics::InstanceIfCreated())
        g->SetTexture(stage, this);
}

void cDirectXTexture::Preload() {
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    if (device && m_texture)
        device->PreloadTexture(*m_texture);
}

void UnbindTexture(int stage) {
    if (cDirectXGraphics* g = cDirectXGraphics::InstanceIfCreated())
        g->SetTexture(stage, nullptr);
}

namespace {
// Textures released on other threads, waiting for the main thread.
struct ReleasedTextures {
    std::mutex lock;
    std::vector<cDirectXTexture*> textures;
};

ReleasedTextures& Released() {
    // Built on first use, which the language makes safe even when two threads get here together.
    static ReleasedTextures released;
    return released;
}

// The texture must leave its stages before the delete, or the graphics object would go on holding
// a pointer to freed memory.
void UnbindAndDelete(cDirectXTexture* texture) {
    if (cDirectXGraphics* g = cDirectXGraphics::InstanceIfCreated())
        for (int stage = 0; stage < 8; ++stage)
            if (g->GetBoundTexture(stage) == texture)
                g->SetTexture(stage, nullptr);
    delete texture;
}
} // namespace

void ReleaseTexture(cDirectXTexture* texture) {
    if (!texture)
        return;
    // Without a graphics object there is no stage cache to keep away from.
    if (IsMainThread() || !cDirectXGraphics::IsCreated()) {
        UnbindAndDelete(texture);
        return;
    }
    // The list owns the texture from here on; the caller must not touch it again.
    ReleasedTextures& released = Released();
    std::lock_guard<std::mutex> lock(released.lock);
    released.textures.push_back(texture);
}

void DeleteReleasedTextures() {
    ASSERT_MAIN_THREAD();
    std::vector<cDirectXTexture*> textures;
    {
        ReleasedTextures& released = Released();
        std::lock_guard<std::mutex> lock(released.lock);
        // Taking the whole list in one swap lets the deletions run without the lock, so other
        // threads are not held up. A texture released meanwhile waits for the next call.
        textures.swap(released.textures);
    }
    for (cDirectXTexture* texture : textures)
        UnbindAndDelete(texture);
}

void cDirectXTexture::SetImageSize(uint32_t width, uint32_t height) {
    m_imageWidth = width;
    m_imageHeight = height;
    // The level keeps its size and only the visible part changes: 192 x 128 in a 256 x 256 level
    // gives scales 0.75 and 0.5. The format is read back from the device texture when there is
    // one.
    RefreshDesc();
    if (m_texture)
        m_format = PixelFormatFromGfx(m_desc.format);
    ComputeScales();
}

void cDirectXTexture::CopyFrom(const cDirectXTexture& other) {
    if (&other == this)
        return;
    // Has to be decided before m_renderTarget is overwritten below, while it still tells whether
    // this texture is on the list.
    if (m_renderTarget && !other.m_renderTarget)
        UnregisterDeviceResource(this);
    m_imageWidth = other.m_imageWidth;
    m_imageHeight = other.m_imageHeight;
    m_format = other.m_format;
    m_uScale = other.m_uScale;
    m_vScale = other.m_vScale;
    m_wScale = other.m_wScale;
    m_renderTarget = other.m_renderTarget;
    m_backBufferSized = other.m_backBufferSized;
    m_texture = other.m_texture; // shared: one more reference
    m_desc = other.m_desc;
    m_pool = other.m_pool;
    if (m_renderTarget)
        RegisterDeviceResource(this);
}

uint64_t cDirectXTexture::GetMemorySize() const {
    // Counts the level, not the picture, so the extra area of a power-of-two level is included.
    return PixelFormatMemorySize(m_format, m_desc.width, m_desc.height);
}

void cDirectXTexture::OnLostDevice() {
    // The stages let go first, then the reference is dropped. m_desc is left alone, as
    // OnResetDevice rebuilds from it.
    if (cDirectXGraphics* g = cDirectXGraphics::InstanceIfCreated())
        for (int stage = 0; stage < 8; ++stage)
            if (g->GetBoundTexture(stage) == this)
                g->SetTexture(stage, nullptr);
    m_texture.reset();
}

void cDirectXTexture::OnResetDevice() {
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    if (m_backBufferSized && device) {
        // Picture and level sizes change together, so the scales stay valid. Other targets come
        // back at their old size; the old contents are not restored for either.
        m_desc.width = m_imageWidth = device->GetPresentParams().backBufferWidth;
        m_desc.height = m_imageHeight = device->GetPresentParams().backBufferHeight;
    }
    CreateLevel(m_desc.width, m_desc.height, m_desc.usage, m_desc.format, m_pool);
}

cDirectXTexture* CreateScreenRenderTarget() { return new cDirectXTexture(0, 0, kPixelA8R8G8B8, cDirectXTexture::kRenderTarget); }

cDirectXTexture* CreateWhiteTexture() {
    // All four channels are 0xFF, so byte order does not matter; the pitch of 4 is one pixel.
    const uint32_t white = 0xFFFFFFFF;
    return new cDirectXTexture(1, 1, kPixelA8R8G8B8, &white, sizeof(white), 4);
}
