/*
 * Creates a GL context on an SDL window and drives it as a device with Direct3D 9 style states,
 * resources, clears and draws. Create builds the object, Initialise makes the context and reads
 * its limits, and Reset, which later callers may repeat, sets up the back buffer. That is either
 * the window's own framebuffer or an offscreen one that Present copies into the window. A draw
 * read-locks its buffers, checks its range, then goes to TryBatch or, if that declines, through
 * PrepareDraw to GL. The cached GL values in m_gl and the m_dirty bits must be updated wherever
 * code here calls GL directly.
 */
#include "platform/gfx/GfxDevice.h"

#include <SDL.h>

#include <cstring>

#include "platform/gfx/GfxDisplay.h"
#include "platform/gfx/GfxFormat.h"
#include "platform/gfx/GfxGlState.h"

#if defined(__SANITIZE_ADDRESS__)
#define GFX_HAVE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GFX_HAVE_LSAN 1
#endif
#endif
#ifdef GFX_HAVE_LSAN
#include <dlfcn.h>
#include <link.h>
#endif

using namespace gfxgl;

namespace {
// Mesa keeps caches (for clears, blits, draws) reachable only from its own
// globals. The GL driver is unloaded at exit before the leak check runs, so
// those caches would look leaked; with the sanitizers on, keep the driver's
// modules loaded to the end so their globals still count.
void PinDriverModules() {
#ifdef GFX_HAVE_LSAN
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            const char* name = info->dlpi_name;
            // RTLD_NOLOAD makes dlopen succeed only for a module that is already loaded, so
            // nothing new is brought in, and RTLD_NODELETE then keeps that module mapped even
            // after its last handle is closed.
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "mesa")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero tells dl_iterate_phdr to go on to the next module; any other value would end
            // the walk after the first one.
            return 0;
        },
        nullptr);
#endif
}
} // namespace

// --- device ----------------------------------------------------------------

cGfxDevice::cGfxDevice() : m_link(std::make_shared<GfxDeviceLink>()), m_gl(std::make_unique<GfxDeviceGl>()) {
    // Resources are handed this link rather than the device itself, so they can outlive the
    // device; the destructor sets the pointer back to null.
    m_link->device = this;
    m_gl->Forget();

    // Direct3D 9's documented defaults.
    uint32_t* rs = m_renderStates;
    rs[GFXRS_ZENABLE] = 1;
    rs[GFXRS_FILLMODE] = GFXFILL_SOLID;
    rs[GFXRS_SHADEMODE] = GFXSHADE_GOURAUD;
    rs[GFXRS_ZWRITEENABLE] = 1;
    rs[GFXRS_LASTPIXEL] = 1;
    rs[GFXRS_SRCBLEND] = GFXBLEND_ONE;
    rs[GFXRS_DESTBLEND] = GFXBLEND_ZERO;
    rs[GFXRS_CULLMODE] = GFXCULL_CCW;
    rs[GFXRS_ZFUNC] = GFXCMP_LESSEQUAL;
    rs[GFXRS_ALPHAFUNC] = GFXCMP_ALWAYS;
    rs[GFXRS_STENCILFAIL] = rs[GFXRS_STENCILZFAIL] = rs[GFXRS_STENCILPASS] = GFXSTENCILOP_KEEP;
    rs[GFXRS_STENCILFUNC] = GFXCMP_ALWAYS;
    rs[GFXRS_STENCILMASK] = rs[GFXRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[GFXRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[GFXRS_CLIPPING] = 1;
    rs[GFXRS_LIGHTING] = 1;
    rs[GFXRS_COLORVERTEX] = 1;
    rs[GFXRS_LOCALVIEWER] = 1;
    rs[GFXRS_DIFFUSEMATERIALSOURCE] = GFXMCS_COLOR1;
    rs[GFXRS_SPECULARMATERIALSOURCE] = GFXMCS_COLOR2;
    rs[GFXRS_COLORWRITEENABLE] = 0xF;
    rs[GFXRS_BLENDOP] = GFXBLENDOP_ADD;
    rs[GFXRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[GFXRS_SRCBLENDALPHA] = GFXBLEND_ONE;
    rs[GFXRS_DESTBLENDALPHA] = GFXBLEND_ZERO;
    rs[GFXRS_BLENDOPALPHA] = GFXBLENDOP_ADD;
    for (uint32_t s = 0; s < 8; ++s) {
        uint32_t* ts = m_stageStates[s];
        // Only stage 0 works by default; the disabled colour operation on stage 1 ends the chain
        // there.
        ts[GFXTSS_COLOROP] = s == 0 ? GFXTOP_MODULATE : GFXTOP_DISABLE;
        ts[GFXTSS_COLORARG1] = GFXTA_TEXTURE;
        ts[GFXTSS_COLORARG2] = GFXTA_CURRENT;
        ts[GFXTSS_ALPHAOP] = s == 0 ? GFXTOP_SELECTARG1 : GFXTOP_DISABLE;
        ts[GFXTSS_ALPHAARG1] = GFXTA_TEXTURE;
        ts[GFXTSS_ALPHAARG2] = GFXTA_CURRENT;
        ts[GFXTSS_COLORARG0] = ts[GFXTSS_ALPHAARG0] = GFXTA_CURRENT;
        ts[GFXTSS_RESULTARG] = GFXTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number, so stage 3 reads
        // set 3.
        ts[GFXTSS_TEXCOORDINDEX] = s;
        ts[GFXTSS_TEXTURETRANSFORMFLAGS] = GFXTTFF_DISABLE;
    }
    for (auto& ss : m_samplerStates) {
        ss[GFXSAMP_ADDRESSU] = ss[GFXSAMP_ADDRESSV] = ss[GFXSAMP_ADDRESSW] = GFXTADDRESS_WRAP;
        ss[GFXSAMP_MAGFILTER] = ss[GFXSAMP_MINFILTER] = GFXTEXF_POINT;
        ss[GFXSAMP_MIPFILTER] = GFXTEXF_NONE;
        ss[GFXSAMP_MAXANISOTROPY] = 1;
    }
    for (GfxLight& l : m_lights) {
        l.diffuse = {1, 1, 1, 0};
        l.direction = {0, 0, 1};
    }
}

cGfxDevice::~cGfxDevice() {
    ASSERT_MAIN_THREAD();
    {
        // The pointer is cleared under the link's mutex, so other code that holds the mutex while
        // using the device pointer can't have it change halfway through.
        std::lock_guard<std::mutex> lock(m_link->mutex);
        m_link->device = nullptr;
    }
    // Initialise can fail before there is a context, and Create then destroys the half-built
    // device; without a context there is nothing to make current or delete.
    if (!m_gl->context)
        return;
    // Some other context may be current by now. Ours has to be current while the bound resources
    // are let go, and is detached from the thread before it is deleted.
    SDL_GL_MakeCurrent(m_gl->window, m_gl->context);
    // Live resources keep their CPU data; their GL objects go with the context.
    for (auto& t : m_textures)
        t.reset();
    m_target.reset();
    m_stream.reset();
    m_indices.reset();
    m_declaration.reset();
    SDL_GL_MakeCurrent(m_gl->window, nullptr);
    SDL_GL_DeleteContext(m_gl->context);
}

// Returns null on failure and, if the caller passed error, the reason in it. Initialise writes
// through its error pointer without a test, which is why it gets the local string and not the
// caller's pointer, which may be null.
std::unique_ptr<cGfxDevice> cGfxDevice::Create(const GfxPresentParams& params, std::string* error) {
    ASSERT_MAIN_THREAD();
    std::unique_ptr<cGfxDevice> device(new cGfxDevice());
    std::string reason;
    if (!device->Initialise(params, &reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return device;
}

// The order matters: GL can be queried only once the context is current, and Reset comes last
// because it checks the size against m_caps, reads clipControl and the window's format, and uses
// the framebuffer and renderbuffer names generated just before it.
bool cGfxDevice::Initialise(const GfxPresentParams& params, std::string* error) {
    GfxDeviceGl& gl = *m_gl;
    gl.window = static_cast<SDL_Window*>(params.deviceWindow);
    if (!gl.window) {
        *error = "no window";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    gl.context = SDL_GL_CreateContext(gl.window);
    if (!gl.context) {
        *error = std::string("GL context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(gl.window, gl.context);
    PinDriverModules();
    // epoxy_gl_version gives ten times the major version plus the minor one, so 3.2 reads as 32
    // and 4.5 as 45. It needs a current context.
    if (epoxy_gl_version() < 32 || epoxy_is_desktop_gl() == 0) {
        *error = "OpenGL 3.2 with the compatibility profile is needed";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Each of the three strings may come back null, and building a std::string from null is
    // undefined, so null becomes an empty string.
    m_adapter = GfxAdapterIdentifier{driver ? driver : "", renderer ? renderer : "", version ? version : ""};
    // Clip control became core in GL 4.5; older drivers may still offer it as an extension.
    // Without it Reset never picks the window itself as the back buffer.
    gl.clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    gl.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &gl.maxAnisotropy);

    GLint maxSize = 0, units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // GL_MAX_TEXTURE_UNITS is the limit of the fixed-function pipeline, which can be lower than
    // the number of units shaders may use. The device keeps eight texture stages, so fewer units
    // can't carry them.
    if (units < 8) {
        *error = "eight fixed-function texture units are needed";
        return false;
    }
    m_caps.maxTextureWidth = m_caps.maxTextureHeight = static_cast<uint32_t>(maxSize);
    m_caps.maxAnisotropy = static_cast<uint32_t>(gl.maxAnisotropy);
    m_caps.textureFilterCaps = GFXPTFILTERCAPS_MINFPOINT | GFXPTFILTERCAPS_MINFLINEAR | GFXPTFILTERCAPS_MAGFPOINT |
                               GFXPTFILTERCAPS_MAGFLINEAR;
    if (gl.maxAnisotropy > 1.0f)
        m_caps.textureFilterCaps |= GFXPTFILTERCAPS_MINFANISOTROPIC | GFXPTFILTERCAPS_MAGFANISOTROPIC;

    // 512 MiB is assumed unless the driver reports a figure of its own.
    m_textureMemory = 512u << 20;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        // The extension answers in KiB. The product is taken in 64 bits and capped to fit the
        // 32-bit field: 8388608 KiB (8 GiB) would be 8589934592 bytes and is stored as 4294967295.
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &kb);
        if (kb > 0)
            m_textureMemory = static_cast<uint32_t>(std::min<int64_t>(int64_t(kb) * 1024, 0xFFFFFFFFll));
    }

    // GL expects rows to start on 4-byte boundaries by default. With tightly packed rows, a
    // 3-pixel row of a 2-byte format is 6 bytes long, and GL would otherwise step 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFrontFace(GL_CCW);
    // Flat shading in Direct3D takes the colour of a triangle's first vertex, while GL takes the
    // last one by default.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Keeps the specular colour apart so that it is added after texturing; by default GL adds it
    // to the lit colour first and the texture would darken it.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glGenSamplers(8, gl.samplers);
    glGenTextures(1, &gl.white);
    glBindTexture(GL_TEXTURE_2D, gl.white);
    const uint32_t white = 0xFFFFFFFF;
    // GL's default minification filter uses mipmaps, and a texture without its full chain is
    // incomplete. Ending the chain at level 0 makes this single texel a complete texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    glBindTexture(GL_TEXTURE_2D, 0);

    QueryWindowFramebuffer();
    glGenFramebuffers(1, &gl.backFbo);
    glGenRenderbuffers(1, &gl.backColor);
    glGenRenderbuffers(1, &gl.depth);
    if (Reset(params) != GFX_OK) {
        *error = "back buffer creation failed";
        return false;
    }
    return true;
}

// Finds out whether the window's framebuffer could serve as the back buffer. Framebuffer 0 has
// attachment names of its own: the back left colour buffer if double buffered, else the front left
// one, and GL_DEPTH and GL_STENCIL. It binds framebuffer 0 directly, so boundFbo is set to match
// at the end.
void cGfxDevice::QueryWindowFramebuffer() {
    GfxDeviceGl& gl = *m_gl;
    GLint alpha = 0, depth = 0, stencil = 0;
    GLboolean doubleBuffered = GL_FALSE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, doubleBuffered ? GL_BACK_LEFT : GL_FRONT_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    // Without the alpha, depth and stencil of the back buffer's format, it is drawn offscreen.
    gl.windowHasBackBufferFormat = alpha >= 8 && depth >= 24 && stencil >= 8;
    gl.windowDoubleBuffered = doubleBuffered == GL_TRUE;
    gl.boundFbo = 0;
}

void cGfxDevice::MakeCurrent() {
    ASSERT_MAIN_THREAD();
    BatchBarrier();
    SDL_GL_MakeCurrent(m_gl->window, m_gl->context);
}

// For use after other code has issued GL commands in this context: the cached values no longer
// describe it, so they are dropped and all dirty bits are set, which makes the next draw set its
// state again.
void cGfxDevice::InvalidateGlState() {
    ASSERT_MAIN_THREAD();
    BatchBarrier();
    m_gl->Forget();
    m_dirty = ~0u;
}

GfxResult cGfxDevice::Reset(const GfxPresentParams& params) {
    ASSERT_MAIN_THREAD();
    BatchBarrier();
    GfxDeviceGl& gl = *m_gl;
    // A bad size is refused before any member changes, so the parameters and back buffer of the
    // last reset stay in force.
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0 ||
        params.backBufferWidth > m_caps.maxTextureWidth || params.backBufferHeight > m_caps.maxTextureHeight)
        return GFX_ERR_INVALIDCALL;
    // The first window stays for the device's life, since the context was made for it; a different
    // one in later parameters is ignored.
    void* window = m_params.deviceWindow ? m_params.deviceWindow : params.deviceWindow;
    // A windowed back buffer of the window's size is the window itself, where
    // its framebuffer has room for it (drawn along its bottom rows).
    int dw = 0, dh = 0, sw = 0, sh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &dw, &dh);
    GfxGetSurfaceSize(window, &sw, &sh);
    const uint32_t bw = params.backBufferWidth, bh = params.backBufferHeight;
    // Drawing there needs the clip origin turned, or pixels on an edge would
    // fall on the other side than in our own targets.
    const bool toWindow = params.windowed && gl.clipControl && gl.windowHasBackBufferFormat &&
                          static_cast<uint32_t>(dw) == bw &&
                          static_cast<uint32_t>(dh) == bh && static_cast<uint32_t>(sw) >= bw &&
                          static_cast<uint32_t>(sh) >= bh;
    // A back buffer of the same size that nothing has drawn into since it was
    // made and cleared is kept as it is (a device's creation and the first
    // reset of its owner would otherwise allocate and clear it twice).
    const bool keepBuffers = m_backBufferUntouched && params.backBufferWidth == m_params.backBufferWidth &&
                             params.backBufferHeight == m_params.backBufferHeight && toWindow == gl.backIsWindow;
    // Replaced only at this point, because keepBuffers above compares the new size with the old
    // one held here.
    m_params = params;
    m_params.deviceWindow = window;
    m_fullScreenWidth = m_fullScreenHeight = 0;
    if (!params.windowed)
        GfxGetWindowSize(window, &m_fullScreenWidth, &m_fullScreenHeight);
    ProcessPendingDeletes();

    gl.backIsWindow = toWindow;
    gl.windowHeight = dh;
    if (!keepBuffers && !toWindow)
        MakeOffscreenBackBuffer();
    // No framebuffer has this name, so the next bind is really sent to GL and not skipped as
    // already done.
    gl.boundFbo = ~0u;
    SDL_GL_SetSwapInterval(params.presentationInterval == GFXPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

    m_target.reset();
    // Viewport and scissor go back to the full size before the Clear below, which clips to them.
    // Values left from a smaller back buffer would leave part of the new one undefined.
    m_viewport = GfxViewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    m_scissor = GfxRect{0, 0, static_cast<int32_t>(params.backBufferWidth), static_cast<int32_t>(params.backBufferHeight)};
    m_dirty = ~0u;
    if (keepBuffers)
        return GFX_OK;
    // Clear the new back buffer and depth so the first frame starts defined.
    Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    // Set after the Clear, since the flag stands for a buffer that has been made and cleared. The
    // next Reset with the same size and the same kind of back buffer can then keep it.
    m_backBufferUntouched = true;
    gl.BindFbo(toWindow ? 0 : gl.backFbo);
    // The completeness check looks at the framebuffer that is bound, hence the bind just before
    // it.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? GFX_OK : GFX_ERR_NOTAVAILABLE;
}

// Gives the offscreen colour buffer storage of the size in m_params, so m_params must be up to
// date first. Besides Reset, Present calls it when the window no longer matches the back buffer,
// which is why it clears backIsWindow itself.
void cGfxDevice::MakeOffscreenBackBuffer() {
    GfxDeviceGl& gl = *m_gl;
    gl.backIsWindow = false;
    glBindRenderbuffer(GL_RENDERBUFFER, gl.backColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(m_params.backBufferWidth),
                          static_cast<GLsizei>(m_params.backBufferHeight));
    glBindFramebuffer(GL_FRAMEBUFFER, gl.backFbo);
    gl.boundFbo = gl.backFbo;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.backColor);
    // The shared depth buffer shrinks back to the new back-buffer size; larger
    // render targets grow it again when they are used.
    gl.depthWidth = gl.depthHeight = 0;
    gl.backDepthGeneration = 0;
}

bool cGfxDevice::DrawsIntoWindow() const { return m_gl->backIsWindow; }

// A render target is judged only by whether its format can be drawn into. For other textures,
// block-compressed formats depend on the driver's S3TC extension.
bool cGfxDevice::CheckTextureFormat(uint32_t format, uint32_t usage) const {
    if (usage & GFXUSAGE_RENDERTARGET)
        return GfxIsRenderableFormat(format);
    if (GfxIsBlockCompressed(format))
        return m_gl->s3tc;
    return GfxIsTextureFormat(format);
}

// --- resource creation (any thread) -----------------------------------------

std::shared_ptr<cGfxVertexBuffer> cGfxDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                                                 uint32_t pool) {
    // Empty buffers and those above 1 GiB (1073741824 bytes) are refused. Sizes and offsets inside
    // a buffer therefore fit in 32 bits.
    if (length == 0 || length > (1u << 30))
        return nullptr;
    // The constructor is private and open to this class alone, so std::make_shared could not call
    // it. No GL call is made here, which is what lets any thread create buffers.
    return std::shared_ptr<cGfxVertexBuffer>(new cGfxVertexBuffer(m_link, length, usage, fvf, pool));
}

std::shared_ptr<cGfxIndexBuffer> cGfxDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format,
                                                               uint32_t pool) {
    // The format is checked here because cGfxIndexBuffer::GetIndexSize takes anything but
    // GFXFMT_INDEX32 as 2 bytes wide.
    if (length == 0 || length > (1u << 30) || (format != GFXFMT_INDEX16 && format != GFXFMT_INDEX32))
        return nullptr;
    return std::shared_ptr<cGfxIndexBuffer>(new cGfxIndexBuffer(m_link, length, usage, format, pool));
}

std::shared_ptr<cGfxTexture> cGfxDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                                       uint32_t usage, uint32_t format, uint32_t pool) {
    if (!CanCreateTexture(width, height, levels, usage, format, pool))
        return nullptr;
    return std::shared_ptr<cGfxTexture>(new cGfxTexture(m_link, width, height, usage, format, pool, {}));
}

bool cGfxDevice::CanCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                  uint32_t pool) const {
    if (width == 0 || height == 0 || width > m_caps.maxTextureWidth || height > m_caps.maxTextureHeight)
        return false;
    // Textures have a single level: 0 and 1 both pass and give the same result, as the count is
    // not handed on to the texture.
    if (levels > 1 || !CheckTextureFormat(format, usage))
        return false;
    // Render targets are accepted in the default pool only; other textures may be in any pool.
    return !(usage & GFXUSAGE_RENDERTARGET) || pool == GFXPOOL_DEFAULT;
}

std::shared_ptr<cGfxTexture> cGfxDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t format,
                                                       uint32_t pool, std::vector<uint8_t>&& level) {
    // The byte count must be exactly that of one level. The vector is moved from only after these
    // checks, so a caller who gets null still has its data.
    if (pool == GFXPOOL_DEFAULT || level.empty() || level.size() != GfxLevelSize(format, width, height) ||
        !CanCreateTexture(width, height, 1, 0, format, pool))
        return nullptr;
    return std::shared_ptr<cGfxTexture>(new cGfxTexture(m_link, width, height, 0, format, pool, std::move(level)));
}

std::shared_ptr<cGfxTexture> cGfxDevice::CreateUploadedTexture(uint32_t width, uint32_t height, uint32_t format,
                                                               uint32_t pool, const uint8_t* level, size_t size) {
    // Unlike the other creation calls this one is bound to the main thread, because it preloads
    // the texture at once instead of leaving that to a later use.
    ASSERT_MAIN_THREAD();
    if (pool == GFXPOOL_DEFAULT || !level || size != GfxLevelSize(format, width, height) ||
        !CanCreateTexture(width, height, 1, 0, format, pool))
        return nullptr;
    std::shared_ptr<cGfxTexture> texture(new cGfxTexture(m_link, width, height, format, pool, level));
    PreloadTexture(*texture);
    return texture;
}

std::shared_ptr<cGfxVertexDeclaration> cGfxDevice::CreateVertexDeclaration(const GfxVertexElement* elements) {
    uint32_t n = GfxDeclLength(elements);
    // The list must have an end element, with stream 0xFF, at the index GfxDeclLength found. That
    // element is not copied: the declaration keeps the n elements before it.
    if (!elements || elements[n].stream != 0xFF)
        return nullptr;
    for (uint32_t i = 0; i < n; ++i)
        if (GfxDeclTypeSize(elements[i].type) == 0)
            return nullptr;
    return std::shared_ptr<cGfxVertexDeclaration>(
        new cGfxVertexDeclaration(m_link, std::vector<GfxVertexElement>(elements, elements + n)));
}

std::shared_ptr<cGfxQuery> cGfxDevice::CreateQuery(uint32_t type) {
    if (type != GFXQUERYTYPE_EVENT)
        return nullptr;
    return std::shared_ptr<cGfxQuery>(new cGfxQuery(m_link));
}

// --- frame ------------------------------------------------------------------

GfxResult cGfxDevice::BeginScene() {
    ASSERT_MAIN_THREAD();
    // Scenes don't nest: a second BeginScene without an EndScene fails, as does an EndScene
    // without a BeginScene.
    if (m_inScene)
        return GFX_ERR_INVALIDCALL;
    m_inScene = true;
    ProcessPendingDeletes();
    return GFX_OK;
}

GfxResult cGfxDevice::EndScene() {
    ASSERT_MAIN_THREAD();
    BatchBarrier();
    if (!m_inScene)
        return GFX_ERR_INVALIDCALL;
    m_inScene = false;
    return GFX_OK;
}

GfxResult cGfxDevice::Present() {
    ASSERT_MAIN_THREAD();
    BatchBarrier();
    GfxDeviceGl& gl = *m_gl;
    ++m_stats.presents;
    if (!gl.backIsWindow)
        BlitBackBufferToWindow();
    SDL_GL_SwapWindow(gl.window);
    // ReadPixels needs this: once the window's own buffers are swapped, the finished picture is in
    // the front buffer. An offscreen back buffer is untouched by the swap.
    gl.windowPresented = gl.backIsWindow;
    if (gl.backIsWindow) {
        // A window that changed its size since the reset (the window system
        // had the last word) gets the back buffer scaled into it from now on.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(gl.window, &dw, &dh);
        if (static_cast<uint32_t>(dw) != m_params.backBufferWidth || static_cast<uint32_t>(dh) != m_params.backBufferHeight) {
            // From the next frame on, drawing goes offscreen at the size asked for. All state is
            // marked dirty because it was set up for the window's framebuffer.
            MakeOffscreenBackBuffer();
            m_dirty = ~0u;
        }
    }
    // The blit binds framebuffers and turns the scissor test off behind the state tracking, so the
    // binding is forgotten and the target and scissor are set again before the next draw.
    gl.boundFbo = ~0u;
    m_dirty |= kDirtyTarget | kDirtyScissor;
    ProcessPendingDeletes();
    return GFX_OK;
}

void cGfxDevice::BlitBackBufferToWindow() {
    GfxDeviceGl& gl = *m_gl;
    // SDL takes a full-screen switch as done even where the window kept its
    // size: full screen uses the size the window system gave at the reset.
    int dw = m_fullScreenWidth, dh = m_fullScreenHeight;
    // The size noted at the reset is used only in full screen and only if it is valid; otherwise
    // the window is asked for its present size.
    if (m_params.windowed || dw <= 0 || dh <= 0)
        SDL_GL_GetDrawableSize(gl.window, &dw, &dh);
    // The blit reads rows 0 to bh and writes them from dh down to 0. In a window 600 rows high,
    // source row 0 thus lands in GL row 599, the top one. Equal sizes are copied texel for texel,
    // others are filtered.
    const GLint bw = static_cast<GLint>(m_params.backBufferWidth), bh = static_cast<GLint>(m_params.backBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.backFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test applies to blits too and would cut the picture to the last scissor
    // rectangle.
    SetEnabled(gl, kScissorTest, false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.colorMask = ~0u;
    m_dirty |= kDirtyRaster;
    // Our targets keep row 0 at the top; the window's framebuffer starts at the bottom.
    if (dw > 0 && dh > 0)
        glBlitFramebuffer(0, 0, bw, bh, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                          (dw == bw && dh == bh) ? GL_NEAREST : GL_LINEAR);
}

uint32_t cGfxDevice::GetTargetWidth() const { return m_target ? m_target->GetWidth() : m_params.backBufferWidth; }
uint32_t cGfxDevice::GetTargetHeight() const { return m_target ? m_target->GetHeight() : m_params.backBufferHeight; }

// Clears the part of the target inside the viewport and, if the scissor test is on, inside the
// scissor as well. It overrides write masks in GL without touching m_renderStates, then marks the
// raster state dirty so that the next draw puts them back.
GfxResult cGfxDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    ASSERT_MAIN_THREAD();
    GfxDeviceGl& gl = *m_gl;
    ++m_stats.clears;
    BatchBarrier();
    if (m_record)
        RecordClear(flags, argb, z);
    m_dirty |= kDirtyTarget; // binds the target and sizes the depth buffer
    // There are no vertices here, so ~0u is passed where draws pass m_fvf.
    PrepareDraw(~0u);
    GfxRect r{static_cast<int32_t>(m_viewport.x), static_cast<int32_t>(m_viewport.y),
              static_cast<int32_t>(m_viewport.x + m_viewport.width), static_cast<int32_t>(m_viewport.y + m_viewport.height)};
    // With a viewport of 800 by 600 and a scissor from (100, 50) to (300, 700), the cleared area
    // is (100, 50) to (300, 600).
    if (m_renderStates[GFXRS_SCISSORTESTENABLE]) {
        r.left = std::max(r.left, m_scissor.left);
        r.top = std::max(r.top, m_scissor.top);
        r.right = std::min(r.right, m_scissor.right);
        r.bottom = std::min(r.bottom, m_scissor.bottom);
    }
    // Rectangles that don't overlap leave nothing to clear, which counts as success.
    if (r.right <= r.left || r.bottom <= r.top)
        return GFX_OK;
    const bool whole = r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(GetTargetWidth()) &&
                       r.bottom == static_cast<int32_t>(GetTargetHeight());
    SetEnabled(gl, kScissorTest, !whole); // a whole-target clear is the driver's fast path
    if (!whole) {
        glScissor(r.left, GlRow(r.top, r.bottom - r.top), r.right - r.left, r.bottom - r.top);
        // No real scissor equals this rectangle, so the cached value can't match by chance and the
        // next scissor is sent.
        gl.scissor = GfxRect{-1, -1, -1, -1};
    }
    GLbitfield bits = 0;
    if (flags & GFXCLEAR_TARGET) {
        float c[4];
        GfxArgbToFloats(argb, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.colorMask = ~0u;
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GFXCLEAR_ZBUFFER) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        // glClear obeys the write masks. With depth writes switched off by the render state, the
        // depth buffer would otherwise keep its old contents.
        glDepthMask(GL_TRUE);
        gl.depthMask = kUnknown;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & GFXCLEAR_STENCIL) {
        // The stencil buffer has 8 bits, so only the low byte counts: 0x1FF clears to 0xFF.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        gl.stencilWriteMask = -1;
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    m_dirty |= kDirtyScissor | kDirtyRaster;
    return GFX_OK;
}

namespace {
// Holds a buffer's contents still while a draw reads them: no write lock
// starts meanwhile, and a buffer being written is not drawn.
class DrawRead {
public:
    explicit DrawRead(cGfxBuffer* buffer) : m_buffer(buffer) {
        void* data = nullptr;
        // Size 0 from offset 0 locks the whole buffer. A null buffer, or one under a write lock,
        // leaves m_held false, and the draw is then rejected.
        m_held = buffer && buffer->Lock(0, 0, &data, GFXLOCK_READONLY) == GFX_OK;
    }
    ~DrawRead() {
        // Only a lock that was really taken is given back. An Unlock without one could end the
        // lock of another reader, or of the writer that made this one fail.
        if (m_held)
            m_buffer->Unlock();
    }
    // A copy would unlock a second time for one lock.
    DrawRead(const DrawRead&) = delete;
    DrawRead& operator=(const DrawRead&) = delete;
    explicit operator bool() const { return m_held; }

private:
    cGfxBuffer* m_buffer;
    bool m_held = false;
};

// Does no range check: i must lie inside the buffer, which both loops in IndicesInStream make sure
// of first.
uint32_t IndexAt(const cGfxIndexBuffer& ib, uint32_t i) {
    return ib.GetIndexSize() == 2 ? reinterpret_cast<const uint16_t*>(ib.Data())[i]
                                  : reinterpret_cast<const uint32_t*>(ib.Data())[i];
}
} // namespace

// Tells whether the draw stays inside the index buffer and the vertex stream. It tries the highest
// index of the whole buffer first, which is cached, and scans the draw's own indices only if that
// is not enough. The caller must hold both buffers for reading and have a stride other than 0.
bool cGfxDevice::IndicesInStream(cGfxIndexBuffer& ib, int32_t baseVertex, uint32_t startIndex, uint32_t count) {
    // Computed in 64 bits so that a huge startIndex can't wrap around. Start 6 and count 6 with
    // 2-byte indices need 24 bytes.
    if ((uint64_t(startIndex) + count) * ib.GetIndexSize() > ib.GetSize())
        return false;
    // An offset past the end gives 0 bytes instead of wrapping to a huge number. A stream of 1000
    // bytes at offset 40 with stride 32 holds 960 / 32 = 30 vertices.
    const uint64_t streamBytes = m_stream->GetSize() > m_streamOffset ? m_stream->GetSize() - m_streamOffset : 0;
    const int64_t vertices = static_cast<int64_t>(streamBytes / m_streamStride);
    // Every index the draw reads must name a vertex inside the stream.
    const uint64_t version = ib.GetContentVersion();
    // The end of a write lock publishes a new content version, so the full scan runs once for each
    // version and not for each draw.
    if (ib.m_maxIndexVersion != version) {
        uint32_t maxIndex = 0;
        const uint32_t n = ib.GetSize() / ib.GetIndexSize();
        for (uint32_t i = 0; i < n; ++i)
            maxIndex = std::max(maxIndex, IndexAt(ib, i));
        ib.m_maxIndex = maxIndex;
        ib.m_maxIndexVersion = version;
    }
    // With 30 vertices and base 10, a highest index of 19 reaches vertex 29 and passes for any
    // range. With 20 the answer depends on which indices this draw uses. A negative base always
    // needs the scan, as the lowest index matters too.
    if (baseVertex >= 0 && int64_t(baseVertex) + ib.m_maxIndex < vertices)
        return true;
    uint32_t lo = ~0u, hi = 0;
    for (uint32_t i = startIndex; i < startIndex + count; ++i) {
        lo = std::min(lo, IndexAt(ib, i));
        hi = std::max(hi, IndexAt(ib, i));
    }
    // A negative base is fine if the indices make up for it: base -4 with indices 4 to 33 reads
    // vertices 0 to 29.
    return int64_t(baseVertex) + lo >= 0 && int64_t(baseVertex) + hi < vertices;
}

GfxResult cGfxDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t /*minIndex*/,
                                           uint32_t /*numVertices*/, uint32_t startIndex, uint32_t primitiveCount) {
    ASSERT_MAIN_THREAD();
    const uint32_t count = GfxIndexCount(type, primitiveCount);
    // Both read locks last until the method returns, so the contents can't change between the
    // index check, the upload and the GL call.
    const DrawRead indices(m_indices.get()), stream(m_stream.get());
    // The order of the tests counts: IndicesInStream uses both buffers and divides by the stride,
    // so it may run only after those have been checked.
    if (count == 0 || primitiveCount == 0 || primitiveCount > m_caps.maxPrimitiveCount || !indices || !stream ||
        m_streamStride == 0 || !IndicesInStream(*m_indices, baseVertex, startIndex, count)) {
        ++m_stats.rejectedDraws;
        return GFX_ERR_INVALIDCALL;
    }
    if (m_record)
        RecordDraw(type, baseVertex, startIndex, count, true);
    if (!TryBatch(type, baseVertex, startIndex, count, true)) {
        BatchBarrier();
        // Lives until the end of this block, so it covers both PrepareDraw and the GL draw.
        const FactorAsColourScope factorAsColour(*this);
        if (PrepareDraw(m_fvf) != GFX_OK) {
            ++m_stats.rejectedDraws;
            return GFX_ERR_INVALIDCALL;
        }
        cGfxIndexBuffer& ib = *m_indices;
        const uint32_t indexSize = ib.GetIndexSize();
        EnsureBuffer(ib, GL_ELEMENT_ARRAY_BUFFER, ib.m_glName, ib.m_uploadedVersion, *m_gl, m_stats);
        // With an element buffer bound, the pointer argument is a byte offset into it: startIndex
        // 6 with 2-byte indices gives 12. GL adds baseVertex to each index after fetching it.
        glDrawElementsBaseVertex(GlPrimitive(type), static_cast<GLsizei>(count),
                                 indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize),
                                 baseVertex);
        ++m_stats.glDraws;
    } else {
        ++m_stats.batchedDraws;
    }
    // Only accepted draws get here; each also counted above as either a GL draw or a batched one.
    ++m_stats.drawCalls;
    m_stats.primitives += primitiveCount;
    return GFX_OK;
}

GfxResult cGfxDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    ASSERT_MAIN_THREAD();
    const uint32_t count = GfxIndexCount(type, primitiveCount);
    const DrawRead stream(m_stream.get());
    if (count == 0 || !stream || m_streamStride == 0) {
        ++m_stats.rejectedDraws;
        return GFX_ERR_INVALIDCALL;
    }
    const uint64_t streamBytes = m_stream->GetSize() > m_streamOffset ? m_stream->GetSize() - m_streamOffset : 0;
    GfxVertexLayout layout;
    // No indices to scan here, so the end of the range is enough: of 30 vertices, start 27 with
    // count 3 passes and start 28 does not. The layout is tested now, before the draw is recorded
    // or batched.
    if (uint64_t(startVertex) + count > streamBytes / m_streamStride || !CurrentLayout(layout)) {
        ++m_stats.rejectedDraws;
        return GFX_ERR_INVALIDCALL;
    }
    if (m_record)
        RecordDraw(type, 0, startVertex, count, false);
    // Without indices, the start vertex goes in the place of the start index and the base vertex
    // is 0.
    if (!TryBatch(type, 0, startVertex, count, false)) {
        BatchBarrier();
        const FactorAsColourScope factorAsColour(*this);
        if (PrepareDraw(m_fvf) != GFX_OK) {
            ++m_stats.rejectedDraws;
            return GFX_ERR_INVALIDCALL;
        }
        glDrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
        ++m_stats.glDraws;
    } else {
        ++m_stats.batchedDraws;
    }
    ++m_stats.drawCalls;
    m_stats.primitives += primitiveCount;
    return GFX_OK;
}

void cGfxDevice::Finish() {
    ASSERT_MAIN_THREAD();
    BatchBarrier();
    glFinish();
}

// Copies a rectangle of the target, or of the back buffer if target is null, into out with the top
// row first. On failure it returns false and leaves out empty. It waits for GL to finish drawing,
// so it is slow.
bool cGfxDevice::ReadPixels(const cGfxTexture* target, int x, int y, int width, int height,
                            std::vector<uint32_t>& out) {
    ASSERT_MAIN_THREAD();
    BatchBarrier();
    GfxDeviceGl& gl = *m_gl;
    out.clear();
    GLuint fbo = gl.backIsWindow ? 0 : gl.backFbo;
    int windowRows = gl.backIsWindow ? gl.windowHeight : 0;
    int tw = static_cast<int>(m_params.backBufferWidth), th = static_cast<int>(m_params.backBufferHeight);
    if (target) {
        windowRows = 0;
        // m_glAux is the target's framebuffer name. While it is 0 there is nothing to read, and
        // binding 0 would read the window instead.
        if (!target->IsRenderTarget() || target->m_glAux == 0)
            return false;
        fbo = target->m_glAux;
        tw = static_cast<int>(target->GetWidth());
        th = static_cast<int>(target->GetHeight());
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > tw || y + height > th)
        return false;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    if (fbo == 0) // after a swap the picture is the front buffer's
        glReadBuffer(gl.windowDoubleBuffered && !gl.windowPresented ? GL_BACK : GL_FRONT);
    // Each pixel arrives as 0xAARRGGBB. In the window, rows count from the bottom: with 600 rows,
    // y 10 and height 20 are read from GL row 570.
    glReadPixels(x, windowRows > 0 ? windowRows - y - height : y, width, height, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
    if (windowRows > 0) { // the window's rows start at the bottom
        const size_t w = static_cast<size_t>(width), rowBytes = w * sizeof(uint32_t);
        std::vector<uint32_t> row(w);
        // Swaps rows from the outside in; with 5 rows, 0 and 4, then 1 and 3, and the middle one
        // stays. The height is at least 1 here, so the unsigned subtraction can't wrap.
        for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom) {
            uint32_t* upper = out.data() + top * w;
            uint32_t* lower = out.data() + bottom * w;
            std::memcpy(row.data(), upper, rowBytes);
            std::memcpy(upper, lower, rowBytes);
            std::memcpy(lower, row.data(), rowBytes);
        }
    }
    // The read framebuffer was bound directly, so the cached binding is dropped and the next draw
    // binds its target again.
    gl.boundFbo = ~0u;
    m_dirty |= kDirtyTarget;
    return true;
}
