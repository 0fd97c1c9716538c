#include "platform/gfx/GfxDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gfx/GfxFormat.h"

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

// What resources share with their device: the device pointer (cleared when
// the device goes) and GL objects waiting to be deleted on the drawing thread.
struct GfxDeviceLink {
    struct Pending {
        int kind;
        uint32_t name;
        uint32_t aux;
        void* sync;
    };
    std::mutex mutex;
    cGfxDevice* device = nullptr;
    std::vector<Pending> pending;
    std::atomic<bool> hasPending{false};
};

namespace {
enum DirtyBits : uint32_t {
    kDirtyTarget = 1u << 0,
    kDirtyViewport = 1u << 1,
    kDirtyScissor = 1u << 2,
    kDirtyRaster = 1u << 3,
    kDirtyTransform = 1u << 4,
    kDirtyLighting = 1u << 5,
    kDirtyStages = 1u << 6,
    kDirtyVertex = 1u << 7,
    kDirtySamplers = 1u << 8,
    kDirtyProjection = 1u << 9,
};

// Where the components of one vertex lie (byte offsets, -1 when absent).
struct VertexLayout {
    bool valid = false;
    int position = -1;
    int positionSize = 3;
    int normal = -1;
    int diffuse = -1;
    bool diffuseIsFloat = false;
    int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int texSize[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    GLenum texType[8] = {GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT};
};

VertexLayout LayoutFromFvf(uint32_t fvf) {
    VertexLayout l;
    int offset = 0;
    switch (fvf & GFXFVF_POSITION_MASK) {
    case GFXFVF_XYZ: l.position = 0; offset = 12; break;
    case GFXFVF_XYZW: l.position = 0; l.positionSize = 4; offset = 16; break;
    case GFXFVF_XYZB1: case GFXFVF_XYZB2: case GFXFVF_XYZB3: case GFXFVF_XYZB4: case GFXFVF_XYZB5:
        l.position = 0;
        offset = 12 + 4 * static_cast<int>(((fvf & GFXFVF_POSITION_MASK) - GFXFVF_XYZ) / 2);
        break;
    default:
        return l; // pre-transformed or missing positions are not drawn
    }
    if (fvf & GFXFVF_NORMAL) { l.normal = offset; offset += 12; }
    if (fvf & GFXFVF_PSIZE) offset += 4;
    if (fvf & GFXFVF_DIFFUSE) { l.diffuse = offset; offset += 4; }
    if (fvf & GFXFVF_SPECULAR) offset += 4;
    uint32_t sets = (fvf & GFXFVF_TEXCOUNT_MASK) >> GFXFVF_TEXCOUNT_SHIFT;
    if (sets > 8)
        return l;
    static const int floats[4] = {2, 3, 4, 1};
    for (uint32_t i = 0; i < sets; ++i) {
        l.tex[i] = offset;
        l.texSize[i] = floats[(fvf >> (16 + 2 * i)) & 3];
        offset += 4 * l.texSize[i];
    }
    l.valid = true;
    return l;
}

VertexLayout LayoutFromDeclaration(const cGfxVertexDeclaration& decl) {
    VertexLayout l;
    for (const GfxVertexElement& e : decl.GetElements()) {
        if (e.stream != 0)
            continue;
        const int at = e.offset;
        switch (e.usage) {
        case GFXDECLUSAGE_POSITION:
            if (e.usageIndex == 0 && e.type >= GFXDECLTYPE_FLOAT2 && e.type <= GFXDECLTYPE_FLOAT4) {
                l.position = at;
                l.positionSize = static_cast<int>(e.type) + 1;
            }
            break;
        case GFXDECLUSAGE_NORMAL:
            if (e.usageIndex == 0 && e.type == GFXDECLTYPE_FLOAT3)
                l.normal = at;
            break;
        case GFXDECLUSAGE_COLOR:
            if (e.usageIndex == 0 && (e.type == GFXDECLTYPE_D3DCOLOR || e.type == GFXDECLTYPE_FLOAT4)) {
                l.diffuse = at;
                l.diffuseIsFloat = e.type == GFXDECLTYPE_FLOAT4;
            }
            break;
        case GFXDECLUSAGE_TEXCOORD:
            if (e.usageIndex < 8) {
                if (e.type <= GFXDECLTYPE_FLOAT4) {
                    l.tex[e.usageIndex] = at;
                    l.texSize[e.usageIndex] = static_cast<int>(e.type) + 1;
                    l.texType[e.usageIndex] = GL_FLOAT;
                } else if (e.type == GFXDECLTYPE_SHORT2 || e.type == GFXDECLTYPE_SHORT4) {
                    l.tex[e.usageIndex] = at;
                    l.texSize[e.usageIndex] = e.type == GFXDECLTYPE_SHORT2 ? 2 : 4;
                    l.texType[e.usageIndex] = GL_SHORT;
                }
            }
            break;
        default:
            break; // blend weights and indices are for the CPU skinning path
        }
    }
    l.valid = l.position >= 0;
    return l;
}

struct GlTextureFormat {
    GLint internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
};

GlTextureFormat GlFormatOf(uint32_t format) {
    switch (format) {
    case GFXFMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case GFXFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case GFXFMT_A8B8G8R8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case GFXFMT_R8G8B8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false};
    case GFXFMT_R5G6B5: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
    case GFXFMT_X1R5G5B5: return {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case GFXFMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case GFXFMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    case GFXFMT_A8: return {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false};
    case GFXFMT_L8: return {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false};
    case GFXFMT_A8L8: return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false};
    case GFXFMT_V8U8: return {GL_RG8_SNORM, GL_RG, GL_BYTE, false};
    case GFXFMT_DXT1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case GFXFMT_DXT3: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case GFXFMT_DXT5: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    default: return {};
    }
}

bool IsRenderableFormat(uint32_t format) {
    return format == GFXFMT_A8R8G8B8 || format == GFXFMT_X8R8G8B8 || format == GFXFMT_R5G6B5 ||
           format == GFXFMT_A1R5G5B5 || format == GFXFMT_A4R4G4B4 || format == GFXFMT_A8B8G8R8;
}

GLenum GlBlend(uint32_t b) {
    switch (b) {
    case GFXBLEND_ZERO: return GL_ZERO;
    case GFXBLEND_ONE: return GL_ONE;
    case GFXBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GFXBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GFXBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GFXBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GFXBLEND_DESTALPHA: return GL_DST_ALPHA;
    case GFXBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GFXBLEND_DESTCOLOR: return GL_DST_COLOR;
    case GFXBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case GFXBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case GFXBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case GFXBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum GlBlendOp(uint32_t op) {
    switch (op) {
    case GFXBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case GFXBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case GFXBLENDOP_MIN: return GL_MIN;
    case GFXBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum GlCompare(uint32_t f) {
    switch (f) {
    case GFXCMP_NEVER: return GL_NEVER;
    case GFXCMP_LESS: return GL_LESS;
    case GFXCMP_EQUAL: return GL_EQUAL;
    case GFXCMP_LESSEQUAL: return GL_LEQUAL;
    case GFXCMP_GREATER: return GL_GREATER;
    case GFXCMP_NOTEQUAL: return GL_NOTEQUAL;
    case GFXCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum GlStencilOp(uint32_t op) {
    switch (op) {
    case GFXSTENCILOP_ZERO: return GL_ZERO;
    case GFXSTENCILOP_REPLACE: return GL_REPLACE;
    case GFXSTENCILOP_INCRSAT: return GL_INCR;
    case GFXSTENCILOP_DECRSAT: return GL_DECR;
    case GFXSTENCILOP_INVERT: return GL_INVERT;
    case GFXSTENCILOP_INCR: return GL_INCR_WRAP;
    case GFXSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLint GlAddress(uint32_t a) {
    switch (a) {
    case GFXTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case GFXTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case GFXTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case GFXTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

void ArgbToFloats(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Row-vector product a * b of two row-major matrices.
void Multiply(const float* a, const float* b, float* out) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof(r));
}

// One texture unit as the fixed-function combiner sees it.
struct UnitState {
    uint32_t enabled = 0;
    GLuint texture = 0;
    GLint combineRgb = 0, combineAlpha = 0;
    GLint srcRgb[3] = {}, opRgb[3] = {}, srcAlpha[3] = {}, opAlpha[3] = {};
    GLfloat scaleRgb = 1, scaleAlpha = 1;
    uint32_t factor = 0;
    bool operator==(const UnitState& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

GLint GlSource(uint32_t arg) {
    switch (arg & GFXTA_SELECTMASK) {
    case GFXTA_DIFFUSE: return GL_PRIMARY_COLOR;
    case GFXTA_CURRENT: return GL_PREVIOUS;
    case GFXTA_TEXTURE: return GL_TEXTURE;
    case GFXTA_TFACTOR: return GL_CONSTANT;
    case GFXTA_CONSTANT: return GL_CONSTANT;
    case GFXTA_SPECULAR: return GL_PRIMARY_COLOR;
    default: return GL_PREVIOUS;
    }
}

GLint GlOperand(uint32_t arg, bool alphaChannel) {
    const bool complement = (arg & GFXTA_COMPLEMENT) != 0;
    if (alphaChannel || (arg & GFXTA_ALPHAREPLICATE))
        return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// Fills one channel's combiner from a Direct3D stage operation and its arguments.
void Combine(uint32_t op, uint32_t arg0, uint32_t arg1, uint32_t arg2, bool alphaChannel, GLint& mode, GLint src[3],
             GLint operand[3], GLfloat& scale) {
    auto set = [&](int i, uint32_t arg) {
        src[i] = GlSource(arg);
        operand[i] = GlOperand(arg, alphaChannel);
    };
    auto setAlphaOf = [&](int i, GLint source) {
        src[i] = source;
        operand[i] = GL_SRC_ALPHA;
    };
    scale = 1.0f;
    set(0, arg1);
    set(1, arg2);
    set(2, arg0);
    switch (op) {
    case GFXTOP_SELECTARG2: mode = GL_REPLACE; set(0, arg2); break;
    case GFXTOP_MODULATE: mode = GL_MODULATE; break;
    case GFXTOP_MODULATE2X: mode = GL_MODULATE; scale = 2.0f; break;
    case GFXTOP_MODULATE4X: mode = GL_MODULATE; scale = 4.0f; break;
    case GFXTOP_ADD: case GFXTOP_ADDSMOOTH: mode = GL_ADD; break;
    case GFXTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case GFXTOP_ADDSIGNED2X: mode = GL_ADD_SIGNED; scale = 2.0f; break;
    case GFXTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    case GFXTOP_BLENDDIFFUSEALPHA: mode = GL_INTERPOLATE; setAlphaOf(2, GL_PRIMARY_COLOR); break;
    case GFXTOP_BLENDTEXTUREALPHA: mode = GL_INTERPOLATE; setAlphaOf(2, GL_TEXTURE); break;
    case GFXTOP_BLENDFACTORALPHA: mode = GL_INTERPOLATE; setAlphaOf(2, GL_CONSTANT); break;
    case GFXTOP_BLENDCURRENTALPHA: mode = GL_INTERPOLATE; setAlphaOf(2, GL_PREVIOUS); break;
    case GFXTOP_LERP: mode = GL_INTERPOLATE; break;
    case GFXTOP_DOTPRODUCT3: mode = alphaChannel ? GL_REPLACE : GL_DOT3_RGBA; break;
    case GFXTOP_MODULATEALPHA_ADDCOLOR: case GFXTOP_MODULATECOLOR_ADDALPHA:
    case GFXTOP_MODULATEINVALPHA_ADDCOLOR: case GFXTOP_MODULATEINVCOLOR_ADDALPHA:
    case GFXTOP_PREMODULATE: case GFXTOP_BLENDTEXTUREALPHAPM: case GFXTOP_MULTIPLYADD:
        mode = GL_MODULATE; // no fixed-function equivalent; the nearest plain product
        break;
    default: mode = GL_REPLACE; break; // SELECTARG1 and anything unknown
    }
}

constexpr int8_t kUnknown = -1;

// Mesa keeps caches (for clears, blits, draws) reachable only from its own
// globals. The GL driver is unloaded at exit before the leak check runs, so
// those caches would look leaked; with the sanitizers on, keep the driver's
// modules loaded to the end so their globals still count.
void PinDriverModules() {
#ifdef GFX_HAVE_LSAN
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "mesa")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}
} // namespace

struct GfxDeviceGl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool clipControl = false;
    bool s3tc = false;
    float maxAnisotropy = 1.0f;

    GLuint backFbo = 0, backColor = 0;
    uint32_t backDepthGeneration = 0;
    GLuint depth = 0;
    uint32_t depthWidth = 0, depthHeight = 0, depthGeneration = 0;
    GLuint samplers[8] = {};
    GLuint white = 0;

    // What GL holds, so unchanged values are not sent again.
    GLuint boundFbo = ~0u;
    GLuint boundArrayBuffer = ~0u;
    GLuint boundElementBuffer = ~0u;
    int8_t enabled[16];
    int8_t depthMask = kUnknown;
    GLenum depthFunc = 0;
    GLenum blend[4] = {};
    GLenum blendOp[2] = {};
    uint32_t blendColor = 0x12345678;
    GLenum alphaFunc = 0;
    float alphaRef = -1;
    GLenum cullFace = 0;
    uint32_t colorMask = ~0u;
    GLint stencilFunc[3] = {-1, -1, -1};
    GLenum stencilOps[3] = {};
    GLint stencilWriteMask = -1;
    GLenum polygonMode = 0;
    GLenum shadeModel = 0;
    GfxViewport viewport{~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
    GfxRect scissor{-1, -1, -1, -1};
    UnitState units[8];
    bool unitsKnown = false;
    GLuint samplerFor[8] = {};
    uint32_t samplerState[8][GFXSAMP_COUNT];
    bool samplersKnown = false;
    GLenum genMode[8] = {};
    int activeUnit = -1;
    VertexLayout layout;
    std::unordered_map<uint32_t, VertexLayout> fvfLayouts;
    bool colorArray = false;

    void Forget() {
        boundFbo = boundArrayBuffer = boundElementBuffer = ~0u;
        std::fill(std::begin(enabled), std::end(enabled), kUnknown);
        depthMask = kUnknown;
        depthFunc = 0;
        std::fill(std::begin(blend), std::end(blend), 0u);
        blendOp[0] = blendOp[1] = 0;
        blendColor = 0x12345678;
        alphaFunc = 0;
        alphaRef = -1;
        cullFace = 0;
        colorMask = ~0u;
        stencilFunc[0] = stencilFunc[1] = stencilFunc[2] = -1;
        stencilOps[0] = stencilOps[1] = stencilOps[2] = 0;
        stencilWriteMask = -1;
        polygonMode = shadeModel = 0;
        viewport = GfxViewport{~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
        scissor = GfxRect{-1, -1, -1, -1};
        unitsKnown = false;
        samplersKnown = false;
        std::fill(std::begin(genMode), std::end(genMode), ~0u);
        activeUnit = -1;
    }

    void ActiveUnit(int unit) {
        if (activeUnit != unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glClientActiveTexture(GL_TEXTURE0 + unit);
            activeUnit = unit;
        }
    }
    void BindFbo(GLuint fbo) {
        if (boundFbo != fbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            boundFbo = fbo;
        }
    }
    void BindArrayBuffer(GLuint b) {
        if (boundArrayBuffer != b) {
            glBindBuffer(GL_ARRAY_BUFFER, b);
            boundArrayBuffer = b;
        }
    }
    void BindElementBuffer(GLuint b) {
        if (boundElementBuffer != b) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b);
            boundElementBuffer = b;
        }
    }
};

namespace {
// Slots of GfxDeviceGl::enabled.
enum EnableSlot { kDepthTest, kBlend, kAlphaTest, kCull, kStencil, kScissorTest, kLighting, kNormalize,
                  kColorMaterial, kEnableSlots };
const GLenum kEnableCaps[kEnableSlots] = {GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_STENCIL_TEST,
                                          GL_SCISSOR_TEST, GL_LIGHTING, GL_NORMALIZE, GL_COLOR_MATERIAL};

void SetEnabled(GfxDeviceGl& gl, EnableSlot slot, bool on) {
    int8_t v = on ? 1 : 0;
    if (gl.enabled[slot] == v)
        return;
    gl.enabled[slot] = v;
    if (on)
        glEnable(kEnableCaps[slot]);
    else
        glDisable(kEnableCaps[slot]);
}
} // namespace

// --- resources -------------------------------------------------------------

cGfxResource::cGfxResource(std::shared_ptr<GfxDeviceLink> link, Kind kind) : m_link(std::move(link)), m_kind(kind) {}

cGfxResource::~cGfxResource() {
    if (!m_link || (m_glName == 0 && m_glAux == 0))
        return;
    std::lock_guard<std::mutex> lock(m_link->mutex);
    if (!m_link->device)
        return;
    m_link->pending.push_back({m_kind, m_glName, m_glAux, nullptr});
    m_link->hasPending.store(true, std::memory_order_release);
}

void cGfxResource::QueueSyncDelete(void* sync) {
    if (!sync || !m_link)
        return;
    std::lock_guard<std::mutex> lock(m_link->mutex);
    if (!m_link->device)
        return;
    m_link->pending.push_back({kQuery, 0, 0, sync});
    m_link->hasPending.store(true, std::memory_order_release);
}

cGfxVertexDeclaration::cGfxVertexDeclaration(std::shared_ptr<GfxDeviceLink> link,
                                             std::vector<GfxVertexElement> elements)
    : cGfxResource(std::move(link), kDeclaration), m_elements(std::move(elements)) {
    for (const GfxVertexElement& e : m_elements)
        m_stride = std::max(m_stride, static_cast<uint32_t>(e.offset) + GfxDeclTypeSize(e.type));
}

cGfxQuery::~cGfxQuery() { QueueSyncDelete(m_sync); }

GfxResult cGfxQuery::Issue(uint32_t flags) {
    if (!(flags & GFXISSUE_END))
        return GFX_OK;
    if (m_sync)
        glDeleteSync(static_cast<GLsync>(m_sync));
    m_sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return GFX_OK;
}

GfxResult cGfxQuery::GetData(void* data, uint32_t size, uint32_t flags) {
    if (data && size >= sizeof(int32_t))
        *static_cast<int32_t*>(data) = 1;
    if (!m_sync)
        return GFX_OK;
    GLenum r = glClientWaitSync(static_cast<GLsync>(m_sync), (flags & GFXGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    if (r == GL_TIMEOUT_EXPIRED) {
        if (data && size >= sizeof(int32_t))
            *static_cast<int32_t*>(data) = 0;
        return GFX_FALSE;
    }
    glDeleteSync(static_cast<GLsync>(m_sync));
    m_sync = nullptr;
    return GFX_OK;
}

// --- device ----------------------------------------------------------------

cGfxDevice::cGfxDevice() : m_link(std::make_shared<GfxDeviceLink>()), m_gl(std::make_unique<GfxDeviceGl>()) {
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
        ts[GFXTSS_COLOROP] = s == 0 ? GFXTOP_MODULATE : GFXTOP_DISABLE;
        ts[GFXTSS_COLORARG1] = GFXTA_TEXTURE;
        ts[GFXTSS_COLORARG2] = GFXTA_CURRENT;
        ts[GFXTSS_ALPHAOP] = s == 0 ? GFXTOP_SELECTARG1 : GFXTOP_DISABLE;
        ts[GFXTSS_ALPHAARG1] = GFXTA_TEXTURE;
        ts[GFXTSS_ALPHAARG2] = GFXTA_CURRENT;
        ts[GFXTSS_COLORARG0] = ts[GFXTSS_ALPHAARG0] = GFXTA_CURRENT;
        ts[GFXTSS_RESULTARG] = GFXTA_CURRENT;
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
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        m_link->device = nullptr;
    }
    if (!m_gl->context)
        return;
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

std::unique_ptr<cGfxDevice> cGfxDevice::Create(const GfxPresentParams& params, std::string* error) {
    std::unique_ptr<cGfxDevice> device(new cGfxDevice());
    std::string reason;
    if (!device->Initialise(params, &reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return device;
}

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
    if (epoxy_gl_version() < 32 || epoxy_is_desktop_gl() == 0) {
        *error = "OpenGL 3.2 with the compatibility profile is needed";
        return false;
    }
    gl.clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    gl.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &gl.maxAnisotropy);

    GLint maxSize = 0, units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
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

    m_textureMemory = 512u << 20;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &kb);
        if (kb > 0)
            m_textureMemory = static_cast<uint32_t>(std::min<int64_t>(int64_t(kb) * 1024, 0xFFFFFFFFll));
    }

    if (gl.clipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFrontFace(GL_CCW);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glGenSamplers(8, gl.samplers);
    glGenTextures(1, &gl.white);
    glBindTexture(GL_TEXTURE_2D, gl.white);
    const uint32_t white = 0xFFFFFFFF;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffers(1, &gl.backFbo);
    glGenRenderbuffers(1, &gl.backColor);
    glGenRenderbuffers(1, &gl.depth);
    if (Reset(params) != GFX_OK) {
        *error = "back buffer creation failed";
        return false;
    }
    return true;
}

void cGfxDevice::MakeCurrent() { SDL_GL_MakeCurrent(m_gl->window, m_gl->context); }

void cGfxDevice::InvalidateGlState() {
    m_gl->Forget();
    m_dirty = ~0u;
}

GfxResult cGfxDevice::Reset(const GfxPresentParams& params) {
    GfxDeviceGl& gl = *m_gl;
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0 ||
        params.backBufferWidth > m_caps.maxTextureWidth || params.backBufferHeight > m_caps.maxTextureHeight)
        return GFX_ERR_INVALIDCALL;
    void* window = m_params.deviceWindow ? m_params.deviceWindow : params.deviceWindow;
    // A back buffer of the same size that nothing has drawn into since it was
    // made and cleared is kept as it is (a device's creation and the first
    // reset of its owner would otherwise allocate and clear it twice).
    const bool keepBuffers = m_backBufferUntouched && params.backBufferWidth == m_params.backBufferWidth &&
                             params.backBufferHeight == m_params.backBufferHeight;
    m_params = params;
    m_params.deviceWindow = window;
    ProcessPendingDeletes();

    if (!keepBuffers) {
        glBindRenderbuffer(GL_RENDERBUFFER, gl.backColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(params.backBufferWidth),
                              static_cast<GLsizei>(params.backBufferHeight));
        glBindFramebuffer(GL_FRAMEBUFFER, gl.backFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.backColor);
        // The shared depth buffer shrinks back to the new back-buffer size; larger
        // render targets grow it again when they are used.
        gl.depthWidth = gl.depthHeight = 0;
        gl.backDepthGeneration = 0;
    }
    gl.boundFbo = ~0u;
    SDL_GL_SetSwapInterval(params.presentationInterval == GFXPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);

    m_target.reset();
    m_viewport = GfxViewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    m_scissor = GfxRect{0, 0, static_cast<int32_t>(params.backBufferWidth), static_cast<int32_t>(params.backBufferHeight)};
    m_dirty = ~0u;
    if (keepBuffers)
        return GFX_OK;
    // Clear the new back buffer and depth so the first frame starts defined.
    Clear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER | GFXCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    m_backBufferUntouched = true;
    gl.BindFbo(gl.backFbo);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? GFX_OK : GFX_ERR_NOTAVAILABLE;
}

bool cGfxDevice::CheckTextureFormat(uint32_t format, uint32_t usage) const {
    if (usage & GFXUSAGE_RENDERTARGET)
        return IsRenderableFormat(format);
    if (GfxIsBlockCompressed(format))
        return m_gl->s3tc;
    return GfxIsTextureFormat(format);
}

// --- resource creation (any thread) -----------------------------------------

std::shared_ptr<cGfxVertexBuffer> cGfxDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                                                 uint32_t pool) {
    if (length == 0 || length > (1u << 30))
        return nullptr;
    return std::shared_ptr<cGfxVertexBuffer>(new cGfxVertexBuffer(m_link, length, usage, fvf, pool));
}

std::shared_ptr<cGfxIndexBuffer> cGfxDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format,
                                                               uint32_t pool) {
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
    if (levels > 1 || !CheckTextureFormat(format, usage))
        return false;
    return !(usage & GFXUSAGE_RENDERTARGET) || pool == GFXPOOL_DEFAULT;
}

std::shared_ptr<cGfxTexture> cGfxDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t format,
                                                       uint32_t pool, std::vector<uint8_t>&& level) {
    if (pool == GFXPOOL_DEFAULT || level.empty() || level.size() != GfxLevelSize(format, width, height) ||
        !CanCreateTexture(width, height, 1, 0, format, pool))
        return nullptr;
    return std::shared_ptr<cGfxTexture>(new cGfxTexture(m_link, width, height, 0, format, pool, std::move(level)));
}

std::shared_ptr<cGfxVertexDeclaration> cGfxDevice::CreateVertexDeclaration(const GfxVertexElement* elements) {
    uint32_t n = GfxDeclLength(elements);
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

void cGfxDevice::ProcessPendingDeletes() {
    if (!m_link->hasPending.load(std::memory_order_acquire))
        return;
    std::vector<GfxDeviceLink::Pending> pending;
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        pending.swap(m_link->pending);
        m_link->hasPending.store(false, std::memory_order_release);
    }
    GfxDeviceGl& gl = *m_gl;
    // A deleted name may be reused by GL for a new object: bind everything afresh.
    m_dirty |= kDirtyStages | kDirtyVertex;
    for (const auto& p : pending) {
        if (p.sync)
            glDeleteSync(static_cast<GLsync>(p.sync));
        if (p.kind == 0 /* buffer */ && p.name) {
            if (gl.boundArrayBuffer == p.name)
                gl.boundArrayBuffer = ~0u;
            if (gl.boundElementBuffer == p.name)
                gl.boundElementBuffer = ~0u;
            glDeleteBuffers(1, &p.name);
        } else if (p.kind == 1 /* texture */) {
            if (p.aux) {
                if (gl.boundFbo == p.aux)
                    gl.boundFbo = ~0u;
                glDeleteFramebuffers(1, &p.aux);
            }
            if (p.name) {
                for (UnitState& u : gl.units)
                    if (u.texture == p.name)
                        gl.unitsKnown = false;
                glDeleteTextures(1, &p.name);
            }
        }
    }
}

// --- frame ------------------------------------------------------------------

GfxResult cGfxDevice::BeginScene() {
    if (m_inScene)
        return GFX_ERR_INVALIDCALL;
    m_inScene = true;
    ProcessPendingDeletes();
    return GFX_OK;
}

GfxResult cGfxDevice::EndScene() {
    if (!m_inScene)
        return GFX_ERR_INVALIDCALL;
    m_inScene = false;
    return GFX_OK;
}

GfxResult cGfxDevice::Present() {
    GfxDeviceGl& gl = *m_gl;
    ++m_stats.presents;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(gl.window, &dw, &dh);
    const GLint bw = static_cast<GLint>(m_params.backBufferWidth), bh = static_cast<GLint>(m_params.backBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.backFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    SetEnabled(gl, kScissorTest, false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.colorMask = ~0u;
    m_dirty |= kDirtyRaster;
    // Our targets keep row 0 at the top; the window's framebuffer starts at the bottom.
    if (dw > 0 && dh > 0)
        glBlitFramebuffer(0, 0, bw, bh, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                          (dw == bw && dh == bh) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(gl.window);
    gl.boundFbo = ~0u;
    m_dirty |= kDirtyTarget | kDirtyScissor;
    ProcessPendingDeletes();
    return GFX_OK;
}

uint32_t cGfxDevice::GetTargetWidth() const { return m_target ? m_target->GetWidth() : m_params.backBufferWidth; }
uint32_t cGfxDevice::GetTargetHeight() const { return m_target ? m_target->GetHeight() : m_params.backBufferHeight; }

namespace {
// Makes sure a texture's GL object exists and holds the latest pixels. The
// texture ends up bound to the active unit.
void EnsureTexture(GfxDeviceGl& gl, cGfxTexture& t, GLuint& name, uint64_t& uploaded, GfxStats& stats) {
    const GlTextureFormat f = GlFormatOf(t.GetFormat());
    const uint64_t version = t.GetContentVersion();
    if (name == 0) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        if (t.IsRenderTarget()) {
            glTexImage2D(GL_TEXTURE_2D, 0, f.internal, static_cast<GLsizei>(t.GetWidth()),
                         static_cast<GLsizei>(t.GetHeight()), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            uploaded = version;
            return;
        }
        uploaded = 0;
    } else {
        glBindTexture(GL_TEXTURE_2D, name);
    }
    if (t.IsRenderTarget() || uploaded == version)
        return;
    const GLsizei w = static_cast<GLsizei>(t.GetWidth()), h = static_cast<GLsizei>(t.GetHeight());
    if (f.compressed)
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(f.internal), w, h, 0,
                               static_cast<GLsizei>(GfxLevelSize(t.GetFormat(), t.GetWidth(), t.GetHeight())),
                               t.Data());
    else if (uploaded == 0)
        glTexImage2D(GL_TEXTURE_2D, 0, f.internal, w, h, 0, f.format, f.type, t.Data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, f.format, f.type, t.Data());
    uploaded = version;
    ++stats.textureUploads;
    (void)gl;
}
} // namespace

namespace {
void EnsureBuffer(cGfxBuffer& b, GLenum target, GLuint& name, uint64_t& uploaded, GfxDeviceGl& gl, GfxStats& stats) {
    const uint64_t version = b.GetContentVersion();
    if (name == 0)
        glGenBuffers(1, &name);
    if (target == GL_ARRAY_BUFFER)
        gl.BindArrayBuffer(name);
    else
        gl.BindElementBuffer(name);
    if (uploaded == version)
        return;
    glBufferData(target, b.GetSize(), b.Data(), (b.GetUsage() & GFXUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    uploaded = version;
    ++stats.bufferUploads;
}
} // namespace

GfxResult cGfxDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    GfxDeviceGl& gl = *m_gl;
    ++m_stats.clears;
    m_dirty |= kDirtyTarget; // binds the target and sizes the depth buffer
    PrepareDraw(~0u);
    GfxRect r{static_cast<int32_t>(m_viewport.x), static_cast<int32_t>(m_viewport.y),
              static_cast<int32_t>(m_viewport.x + m_viewport.width), static_cast<int32_t>(m_viewport.y + m_viewport.height)};
    if (m_renderStates[GFXRS_SCISSORTESTENABLE]) {
        r.left = std::max(r.left, m_scissor.left);
        r.top = std::max(r.top, m_scissor.top);
        r.right = std::min(r.right, m_scissor.right);
        r.bottom = std::min(r.bottom, m_scissor.bottom);
    }
    if (r.right <= r.left || r.bottom <= r.top)
        return GFX_OK;
    const bool whole = r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(GetTargetWidth()) &&
                       r.bottom == static_cast<int32_t>(GetTargetHeight());
    SetEnabled(gl, kScissorTest, !whole); // a whole-target clear is the driver's fast path
    if (!whole) {
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        gl.scissor = GfxRect{-1, -1, -1, -1};
    }
    GLbitfield bits = 0;
    if (flags & GFXCLEAR_TARGET) {
        float c[4];
        ArgbToFloats(argb, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.colorMask = ~0u;
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GFXCLEAR_ZBUFFER) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        gl.depthMask = kUnknown;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & GFXCLEAR_STENCIL) {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        gl.stencilWriteMask = -1;
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    m_dirty |= kDirtyScissor | kDirtyRaster;
    return GFX_OK;
}

// --- state setters ------------------------------------------------------------

GfxResult cGfxDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= GFXRS_COUNT)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.renderStates;
    m_renderStates[state] = value;
    switch (state) {
    case GFXRS_LIGHTING: case GFXRS_AMBIENT: case GFXRS_COLORVERTEX: case GFXRS_LOCALVIEWER:
    case GFXRS_NORMALIZENORMALS: case GFXRS_DIFFUSEMATERIALSOURCE: case GFXRS_SPECULARMATERIALSOURCE:
    case GFXRS_AMBIENTMATERIALSOURCE: case GFXRS_EMISSIVEMATERIALSOURCE: case GFXRS_SPECULARENABLE:
        m_dirty |= kDirtyLighting;
        break;
    case GFXRS_TEXTUREFACTOR:
        m_dirty |= kDirtyStages;
        break;
    case GFXRS_SCISSORTESTENABLE:
        m_dirty |= kDirtyScissor;
        break;
    default:
        m_dirty |= kDirtyRaster;
        break;
    }
    return GFX_OK;
}

uint32_t cGfxDevice::GetRenderState(uint32_t state) const { return state < GFXRS_COUNT ? m_renderStates[state] : 0; }

GfxResult cGfxDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (sampler >= 16 || type >= GFXSAMP_COUNT)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.samplerStates;
    m_samplerStates[sampler][type] = value;
    m_dirty |= kDirtySamplers;
    return GFX_OK;
}

uint32_t cGfxDevice::GetSamplerState(uint32_t sampler, uint32_t type) const {
    return (sampler < 16 && type < GFXSAMP_COUNT) ? m_samplerStates[sampler][type] : 0;
}

GfxResult cGfxDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= 8 || type >= GFXTSS_COUNT)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.stageStates;
    m_stageStates[stage][type] = value;
    m_dirty |= kDirtyStages;
    if (type == GFXTSS_TEXCOORDINDEX || type == GFXTSS_COLOROP)
        m_dirty |= kDirtyVertex;
    return GFX_OK;
}

uint32_t cGfxDevice::GetTextureStageState(uint32_t stage, uint32_t type) const {
    return (stage < 8 && type < GFXTSS_COUNT) ? m_stageStates[stage][type] : 0;
}

GfxResult cGfxDevice::SetTransform(uint32_t state, const float* matrix) {
    if (!matrix)
        return GFX_ERR_INVALIDCALL;
    GfxMatrix* target = nullptr;
    if (state == GFXTS_WORLD)
        target = &m_world;
    else if (state == GFXTS_VIEW)
        target = &m_view;
    else if (state == GFXTS_PROJECTION)
        target = &m_projection;
    else if (state >= GFXTS_TEXTURE0 && state <= GFXTS_TEXTURE7)
        target = &m_textureMatrices[state - GFXTS_TEXTURE0];
    if (!target)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.transforms;
    std::memcpy(target->m, matrix, sizeof(target->m));
    if (state >= GFXTS_TEXTURE0 && state <= GFXTS_TEXTURE7)
        m_dirty |= kDirtyStages;
    else if (state == GFXTS_PROJECTION)
        m_dirty |= kDirtyProjection;
    else
        m_dirty |= kDirtyTransform | (state == GFXTS_VIEW ? kDirtyLighting : 0u);
    return GFX_OK;
}

GfxResult cGfxDevice::GetTransform(uint32_t state, float* matrix) const {
    const GfxMatrix* source = nullptr;
    if (state == GFXTS_WORLD)
        source = &m_world;
    else if (state == GFXTS_VIEW)
        source = &m_view;
    else if (state == GFXTS_PROJECTION)
        source = &m_projection;
    else if (state >= GFXTS_TEXTURE0 && state <= GFXTS_TEXTURE7)
        source = &m_textureMatrices[state - GFXTS_TEXTURE0];
    if (!source || !matrix)
        return GFX_ERR_INVALIDCALL;
    std::memcpy(matrix, source->m, sizeof(source->m));
    return GFX_OK;
}

GfxResult cGfxDevice::SetViewport(const GfxViewport& vp) {
    if (vp.width == 0 || vp.height == 0 || uint64_t(vp.x) + vp.width > GetTargetWidth() ||
        uint64_t(vp.y) + vp.height > GetTargetHeight() || !(vp.minZ >= 0.0f && vp.maxZ <= 1.0f && vp.minZ <= vp.maxZ))
        return GFX_ERR_INVALIDCALL;
    ++m_stats.viewports;
    m_viewport = vp;
    m_dirty |= kDirtyViewport | kDirtyProjection;
    return GFX_OK;
}

GfxResult cGfxDevice::SetScissorRect(const GfxRect& rect) {
    ++m_stats.scissorRects;
    m_scissor = rect;
    m_dirty |= kDirtyScissor;
    return GFX_OK;
}

GfxResult cGfxDevice::PreloadTexture(cGfxTexture& texture) {
    GfxDeviceGl& gl = *m_gl;
    gl.ActiveUnit(0);
    EnsureTexture(gl, texture, texture.m_glName, texture.m_uploadedVersion, m_stats);
    gl.units[0].texture = ~0u; // unit 0's binding changed behind the cache
    m_dirty |= kDirtyStages;
    return GFX_OK;
}

GfxResult cGfxDevice::SetTexture(uint32_t stage, const std::shared_ptr<cGfxTexture>& texture) {
    if (stage >= 8)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.textures;
    if (m_textures[stage] != texture) {
        m_textures[stage] = texture;
        m_dirty |= kDirtyStages;
    }
    return GFX_OK;
}

const std::shared_ptr<cGfxTexture>& cGfxDevice::GetTexture(uint32_t stage) const {
    static const std::shared_ptr<cGfxTexture> none;
    return stage < 8 ? m_textures[stage] : none;
}

GfxResult cGfxDevice::SetRenderTarget(const std::shared_ptr<cGfxTexture>& target) {
    if (target && !target->IsRenderTarget())
        return GFX_ERR_INVALIDCALL;
    ++m_stats.renderTargets;
    m_target = target;
    m_viewport = GfxViewport{0, 0, GetTargetWidth(), GetTargetHeight(), 0.0f, 1.0f};
    m_scissor = GfxRect{0, 0, static_cast<int32_t>(GetTargetWidth()), static_cast<int32_t>(GetTargetHeight())};
    m_dirty |= kDirtyTarget | kDirtyViewport | kDirtyScissor | kDirtyProjection;
    return GFX_OK;
}

GfxResult cGfxDevice::SetStreamSource(const std::shared_ptr<cGfxVertexBuffer>& buffer, uint32_t offset,
                                      uint32_t stride) {
    ++m_stats.streamSources;
    m_stream = buffer;
    m_streamOffset = offset;
    m_streamStride = stride;
    m_dirty |= kDirtyVertex;
    return GFX_OK;
}

GfxResult cGfxDevice::SetIndices(const std::shared_ptr<cGfxIndexBuffer>& buffer) {
    ++m_stats.indexBuffers;
    m_indices = buffer;
    return GFX_OK;
}

GfxResult cGfxDevice::SetFVF(uint32_t fvf) {
    ++m_stats.vertexFormats;
    m_fvf = fvf;
    m_declaration.reset();
    m_dirty |= kDirtyVertex | kDirtyLighting;
    return GFX_OK;
}

GfxResult cGfxDevice::SetVertexDeclaration(const std::shared_ptr<cGfxVertexDeclaration>& declaration) {
    ++m_stats.vertexFormats;
    m_declaration = declaration;
    m_fvf = 0;
    m_dirty |= kDirtyVertex | kDirtyLighting;
    return GFX_OK;
}

GfxResult cGfxDevice::SetLight(uint32_t index, const GfxLight& light) {
    if (index >= 8)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.lights;
    m_lights[index] = light;
    m_dirty |= kDirtyLighting;
    return GFX_OK;
}

GfxResult cGfxDevice::GetLight(uint32_t index, GfxLight* light) const {
    if (index >= 8 || !light)
        return GFX_ERR_INVALIDCALL;
    *light = m_lights[index];
    return GFX_OK;
}

GfxResult cGfxDevice::LightEnable(uint32_t index, bool enable) {
    if (index >= 8)
        return GFX_ERR_INVALIDCALL;
    ++m_stats.lights;
    m_lightEnabled[index] = enable;
    m_dirty |= kDirtyLighting;
    return GFX_OK;
}

bool cGfxDevice::IsLightEnabled(uint32_t index) const { return index < 8 && m_lightEnabled[index]; }

GfxResult cGfxDevice::SetMaterial(const GfxMaterial& material) {
    ++m_stats.materials;
    m_material = material;
    m_dirty |= kDirtyLighting;
    return GFX_OK;
}

// --- flushing state to GL -------------------------------------------------------

GfxResult cGfxDevice::PrepareDraw(uint32_t forDraw) {
    GfxDeviceGl& gl = *m_gl;
    m_backBufferUntouched = false;
    ProcessPendingDeletes();
    uint32_t dirty = m_dirty;
    const uint32_t tw = GetTargetWidth(), th = GetTargetHeight();

    if (dirty & kDirtyTarget) {
        GLuint fbo = gl.backFbo;
        uint32_t* attachedGeneration = &gl.backDepthGeneration;
        if (m_target) {
            cGfxTexture& t = *m_target;
            gl.ActiveUnit(0);
            EnsureTexture(gl, t, t.m_glName, t.m_uploadedVersion, m_stats);
            gl.units[0].texture = ~0u; // unit 0's binding changed behind the cache
            dirty |= kDirtyStages;
            if (t.m_glAux == 0) {
                glGenFramebuffers(1, &t.m_glAux);
                gl.BindFbo(t.m_glAux);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.m_glName, 0);
            }
            fbo = t.m_glAux;
            attachedGeneration = &t.m_depthGeneration;
        }
        // One depth-stencil buffer serves every target; it grows to the largest.
        const uint32_t needW = std::max({gl.depthWidth, tw, m_params.backBufferWidth});
        const uint32_t needH = std::max({gl.depthHeight, th, m_params.backBufferHeight});
        if (needW != gl.depthWidth || needH != gl.depthHeight) {
            glBindRenderbuffer(GL_RENDERBUFFER, gl.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(needW),
                                  static_cast<GLsizei>(needH));
            gl.depthWidth = needW;
            gl.depthHeight = needH;
            ++gl.depthGeneration;
        }
        gl.BindFbo(fbo);
        if (*attachedGeneration != gl.depthGeneration) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gl.depth);
            *attachedGeneration = gl.depthGeneration;
        }
    }

    if (dirty & kDirtyViewport) {
        const GfxViewport& v = m_viewport;
        if (gl.viewport.x != v.x || gl.viewport.y != v.y || gl.viewport.width != v.width ||
            gl.viewport.height != v.height) {
            // Targets keep row 0 at the top, so the viewport's top is GL's y.
            glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                       static_cast<GLsizei>(v.height));
        }
        if (gl.viewport.minZ != v.minZ || gl.viewport.maxZ != v.maxZ) {
            glDepthRange(v.minZ, v.maxZ);
        }
        gl.viewport = v;
    }

    if (dirty & kDirtyScissor) {
        const bool on = m_renderStates[GFXRS_SCISSORTESTENABLE] != 0;
        SetEnabled(gl, kScissorTest, on);
        if (on) {
            GfxRect r = m_scissor;
            r.left = std::clamp<int32_t>(r.left, 0, static_cast<int32_t>(tw));
            r.right = std::clamp<int32_t>(r.right, r.left, static_cast<int32_t>(tw));
            r.top = std::clamp<int32_t>(r.top, 0, static_cast<int32_t>(th));
            r.bottom = std::clamp<int32_t>(r.bottom, r.top, static_cast<int32_t>(th));
            if (std::memcmp(&r, &gl.scissor, sizeof(r)) != 0) {
                glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
                gl.scissor = r;
            }
        }
    }

    if (forDraw == ~0u) { // a clear needs only the target, viewport and scissor
        m_dirty &= ~(kDirtyTarget | kDirtyViewport | kDirtyScissor);
        return GFX_OK;
    }

    const uint32_t* rs = m_renderStates;
    if (dirty & kDirtyRaster) {
        SetEnabled(gl, kDepthTest, rs[GFXRS_ZENABLE] != 0);
        const int8_t depthMask = rs[GFXRS_ZWRITEENABLE] ? 1 : 0;
        if (gl.depthMask != depthMask) {
            glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
            gl.depthMask = depthMask;
        }
        const GLenum depthFunc = GlCompare(rs[GFXRS_ZFUNC]);
        if (gl.depthFunc != depthFunc) {
            glDepthFunc(depthFunc);
            gl.depthFunc = depthFunc;
        }
        SetEnabled(gl, kBlend, rs[GFXRS_ALPHABLENDENABLE] != 0);
        if (rs[GFXRS_ALPHABLENDENABLE]) {
            uint32_t src = rs[GFXRS_SRCBLEND], dst = rs[GFXRS_DESTBLEND];
            if (src == GFXBLEND_BOTHSRCALPHA) { src = GFXBLEND_SRCALPHA; dst = GFXBLEND_INVSRCALPHA; }
            if (src == GFXBLEND_BOTHINVSRCALPHA) { src = GFXBLEND_INVSRCALPHA; dst = GFXBLEND_SRCALPHA; }
            uint32_t srcA = src, dstA = dst, opA = rs[GFXRS_BLENDOP];
            if (rs[GFXRS_SEPARATEALPHABLENDENABLE]) {
                srcA = rs[GFXRS_SRCBLENDALPHA];
                dstA = rs[GFXRS_DESTBLENDALPHA];
                opA = rs[GFXRS_BLENDOPALPHA];
            }
            const GLenum b[4] = {GlBlend(src), GlBlend(dst), GlBlend(srcA), GlBlend(dstA)};
            if (std::memcmp(b, gl.blend, sizeof(b)) != 0) {
                glBlendFuncSeparate(b[0], b[1], b[2], b[3]);
                std::memcpy(gl.blend, b, sizeof(b));
            }
            const GLenum ops[2] = {GlBlendOp(rs[GFXRS_BLENDOP]), GlBlendOp(opA)};
            if (ops[0] != gl.blendOp[0] || ops[1] != gl.blendOp[1]) {
                glBlendEquationSeparate(ops[0], ops[1]);
                gl.blendOp[0] = ops[0];
                gl.blendOp[1] = ops[1];
            }
            if (gl.blendColor != rs[GFXRS_BLENDFACTOR]) {
                float c[4];
                ArgbToFloats(rs[GFXRS_BLENDFACTOR], c);
                glBlendColor(c[0], c[1], c[2], c[3]);
                gl.blendColor = rs[GFXRS_BLENDFACTOR];
            }
        }
        SetEnabled(gl, kAlphaTest, rs[GFXRS_ALPHATESTENABLE] != 0);
        if (rs[GFXRS_ALPHATESTENABLE]) {
            const GLenum f = GlCompare(rs[GFXRS_ALPHAFUNC]);
            const float ref = static_cast<float>(rs[GFXRS_ALPHAREF] & 0xFF) / 255.0f;
            if (f != gl.alphaFunc || ref != gl.alphaRef) {
                glAlphaFunc(f, ref);
                gl.alphaFunc = f;
                gl.alphaRef = ref;
            }
        }
        // Row 0 at the top turns Direct3D's clockwise front faces into GL's counter-clockwise ones.
        const uint32_t cull = rs[GFXRS_CULLMODE];
        SetEnabled(gl, kCull, cull == GFXCULL_CW || cull == GFXCULL_CCW);
        if (cull == GFXCULL_CW || cull == GFXCULL_CCW) {
            const GLenum face = cull == GFXCULL_CCW ? GL_BACK : GL_FRONT;
            if (gl.cullFace != face) {
                glCullFace(face);
                gl.cullFace = face;
            }
        }
        const uint32_t mask = rs[GFXRS_COLORWRITEENABLE] & 0xF;
        if (gl.colorMask != mask) {
            glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
            gl.colorMask = mask;
        }
        SetEnabled(gl, kStencil, rs[GFXRS_STENCILENABLE] != 0);
        if (rs[GFXRS_STENCILENABLE]) {
            const GLint sf[3] = {static_cast<GLint>(GlCompare(rs[GFXRS_STENCILFUNC])),
                                 static_cast<GLint>(rs[GFXRS_STENCILREF] & 0xFF),
                                 static_cast<GLint>(rs[GFXRS_STENCILMASK] & 0xFF)};
            if (std::memcmp(sf, gl.stencilFunc, sizeof(sf)) != 0) {
                glStencilFunc(static_cast<GLenum>(sf[0]), sf[1], static_cast<GLuint>(sf[2]));
                std::memcpy(gl.stencilFunc, sf, sizeof(sf));
            }
            const GLenum so[3] = {GlStencilOp(rs[GFXRS_STENCILFAIL]), GlStencilOp(rs[GFXRS_STENCILZFAIL]),
                                  GlStencilOp(rs[GFXRS_STENCILPASS])};
            if (std::memcmp(so, gl.stencilOps, sizeof(so)) != 0) {
                glStencilOp(so[0], so[1], so[2]);
                std::memcpy(gl.stencilOps, so, sizeof(so));
            }
        }
        const GLint writeMask = static_cast<GLint>(rs[GFXRS_STENCILWRITEMASK] & 0xFF);
        if (gl.stencilWriteMask != writeMask) {
            glStencilMask(static_cast<GLuint>(writeMask));
            gl.stencilWriteMask = writeMask;
        }
        const GLenum polygon = rs[GFXRS_FILLMODE] == GFXFILL_POINT ? GL_POINT
                               : rs[GFXRS_FILLMODE] == GFXFILL_WIREFRAME ? GL_LINE : GL_FILL;
        if (gl.polygonMode != polygon) {
            glPolygonMode(GL_FRONT_AND_BACK, polygon);
            gl.polygonMode = polygon;
        }
        const GLenum shade = rs[GFXRS_SHADEMODE] == GFXSHADE_FLAT ? GL_FLAT : GL_SMOOTH;
        if (gl.shadeModel != shade) {
            glShadeModel(shade);
            gl.shadeModel = shade;
        }
    }

    if (dirty & kDirtyProjection) {
        // Direct3D samples pixel centres at integer positions and our targets
        // are stored top row first: shift by half a pixel and flip y in clip space.
        float adjust[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        adjust[12] = 1.0f / static_cast<float>(m_viewport.width);
        adjust[13] = 1.0f / static_cast<float>(m_viewport.height);
        if (!gl.clipControl) { // depth 0..1 -> -1..1
            adjust[10] = 2.0f;
            adjust[14] = -1.0f;
        }
        float projection[16];
        Multiply(m_projection.m, adjust, projection);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection); // row-major row vectors = column-major column vectors
    }
    if (dirty & kDirtyTransform) {
        float modelView[16];
        Multiply(m_world.m, m_view.m, modelView);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(modelView);
    }

    VertexLayout layout;
    if (m_declaration)
        layout = LayoutFromDeclaration(*m_declaration);
    else {
        auto it = gl.fvfLayouts.find(m_fvf);
        if (it == gl.fvfLayouts.end())
            it = gl.fvfLayouts.emplace(m_fvf, LayoutFromFvf(m_fvf)).first;
        layout = it->second;
    }
    if (!layout.valid || !m_stream)
        return GFX_ERR_INVALIDCALL;

    if (dirty & kDirtyLighting) {
        const bool lighting = rs[GFXRS_LIGHTING] != 0;
        SetEnabled(gl, kLighting, lighting);
        SetEnabled(gl, kNormalize, rs[GFXRS_NORMALIZENORMALS] != 0);
        if (!lighting) {
            SetEnabled(gl, kColorMaterial, false);
        } else {
            float ambient[4];
            ArgbToFloats(rs[GFXRS_AMBIENT], ambient);
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
            glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[GFXRS_LOCALVIEWER] ? 1 : 0);
            // Material colours that come from the vertex colour.
            const bool vertexColour = rs[GFXRS_COLORVERTEX] && layout.diffuse >= 0;
            const bool d = vertexColour && rs[GFXRS_DIFFUSEMATERIALSOURCE] == GFXMCS_COLOR1;
            const bool a = vertexColour && rs[GFXRS_AMBIENTMATERIALSOURCE] == GFXMCS_COLOR1;
            const bool e = vertexColour && rs[GFXRS_EMISSIVEMATERIALSOURCE] == GFXMCS_COLOR1;
            SetEnabled(gl, kColorMaterial, false);
            const GfxMaterial& m = m_material;
            const float specularOn = rs[GFXRS_SPECULARENABLE] ? 1.0f : 0.0f;
            const float diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
            const float amb[4] = {m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a};
            const float spec[4] = {m.specular.r * specularOn, m.specular.g * specularOn, m.specular.b * specularOn,
                                   m.specular.a};
            const float emis[4] = {m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emis);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
            if (d || a || e) {
                glColorMaterial(GL_FRONT_AND_BACK, d && a ? GL_AMBIENT_AND_DIFFUSE : d ? GL_DIFFUSE
                                                                                  : a ? GL_AMBIENT : GL_EMISSION);
                SetEnabled(gl, kColorMaterial, true);
            }
            // Light positions are world space: give them to GL under the view matrix.
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadMatrixf(m_view.m);
            for (int i = 0; i < 8; ++i) {
                const GLenum id = GL_LIGHT0 + i;
                if (!m_lightEnabled[i]) {
                    glDisable(id);
                    continue;
                }
                const GfxLight& l = m_lights[i];
                glEnable(id);
                const float ld[4] = {l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a};
                const float ls[4] = {l.specular.r, l.specular.g, l.specular.b, l.specular.a};
                const float la[4] = {l.ambient.r, l.ambient.g, l.ambient.b, l.ambient.a};
                glLightfv(id, GL_DIFFUSE, ld);
                glLightfv(id, GL_SPECULAR, ls);
                glLightfv(id, GL_AMBIENT, la);
                if (l.type == GFXLIGHT_DIRECTIONAL) {
                    const float pos[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0.0f};
                    glLightfv(id, GL_POSITION, pos);
                    glLightf(id, GL_SPOT_CUTOFF, 180.0f);
                } else {
                    const float pos[4] = {l.position.x, l.position.y, l.position.z, 1.0f};
                    glLightfv(id, GL_POSITION, pos);
                    const bool none = l.attenuation0 == 0 && l.attenuation1 == 0 && l.attenuation2 == 0;
                    glLightf(id, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.attenuation0);
                    glLightf(id, GL_LINEAR_ATTENUATION, l.attenuation1);
                    glLightf(id, GL_QUADRATIC_ATTENUATION, l.attenuation2);
                    if (l.type == GFXLIGHT_SPOT) {
                        const float dir[3] = {l.direction.x, l.direction.y, l.direction.z};
                        glLightfv(id, GL_SPOT_DIRECTION, dir);
                        glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.phi * 0.5f * 57.29578f, 0.0f, 90.0f));
                        glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
                    } else {
                        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
                    }
                }
            }
            glPopMatrix();
        }
    }

    // Texture stages: the cascade stops at the first disabled colour operation.
    int activeStages = 0;
    while (activeStages < 8 && m_stageStates[activeStages][GFXTSS_COLOROP] != GFXTOP_DISABLE)
        ++activeStages;
    if (dirty & (kDirtyStages | kDirtySamplers)) {
        for (int unit = 0; unit < 8; ++unit) {
            const uint32_t* ts = m_stageStates[unit];
            UnitState s;
            if (unit < activeStages) {
                s.enabled = 1;
                s.factor = rs[GFXRS_TEXTUREFACTOR];
                gl.ActiveUnit(unit);
                if (cGfxTexture* t = m_textures[unit].get()) {
                    EnsureTexture(gl, *t, t->m_glName, t->m_uploadedVersion, m_stats);
                    s.texture = t->m_glName;
                } else {
                    s.texture = gl.white; // an empty stage samples opaque white
                }
                s.combineRgb = 0;
                Combine(ts[GFXTSS_COLOROP], ts[GFXTSS_COLORARG0], ts[GFXTSS_COLORARG1], ts[GFXTSS_COLORARG2], false,
                        s.combineRgb, s.srcRgb, s.opRgb, s.scaleRgb);
                uint32_t alphaOp = ts[GFXTSS_ALPHAOP];
                uint32_t alphaArg1 = ts[GFXTSS_ALPHAARG1];
                if (alphaOp == GFXTOP_DISABLE) { // alpha passes through from the stage before
                    alphaOp = GFXTOP_SELECTARG1;
                    alphaArg1 = GFXTA_CURRENT;
                }
                Combine(alphaOp, ts[GFXTSS_ALPHAARG0], alphaArg1, ts[GFXTSS_ALPHAARG2], true, s.combineAlpha,
                        s.srcAlpha, s.opAlpha, s.scaleAlpha);
            }
            UnitState& cached = gl.units[unit];
            if (!gl.unitsKnown || !(cached == s)) {
                gl.ActiveUnit(unit);
                if (!s.enabled) {
                    if (!gl.unitsKnown || cached.enabled)
                        glDisable(GL_TEXTURE_2D);
                } else {
                    if (!gl.unitsKnown || !cached.enabled)
                        glEnable(GL_TEXTURE_2D);
                    glBindTexture(GL_TEXTURE_2D, s.texture);
                    if (!gl.unitsKnown || std::memcmp(&cached.combineRgb, &s.combineRgb,
                                                      offsetof(UnitState, factor) - offsetof(UnitState, combineRgb)) != 0) {
                        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
                        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, s.combineRgb);
                        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, s.combineAlpha);
                        for (int i = 0; i < 3; ++i) {
                            glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB + i, s.srcRgb[i]);
                            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + i, s.opRgb[i]);
                            glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA + i, s.srcAlpha[i]);
                            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + i, s.opAlpha[i]);
                        }
                        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, s.scaleRgb);
                        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, s.scaleAlpha);
                    }
                    if (!gl.unitsKnown || cached.factor != s.factor) {
                        float c[4];
                        ArgbToFloats(s.factor, c);
                        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
                    }
                }
                cached = s;
            }
            if (!s.enabled)
                continue;
            // Sampler states of the stage.
            uint32_t* known = gl.samplerState[unit];
            const uint32_t* ss = m_samplerStates[unit];
            if (!gl.samplersKnown || std::memcmp(known, ss, sizeof(gl.samplerState[unit])) != 0) {
                const GLuint sampler = gl.samplers[unit];
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GlAddress(ss[GFXSAMP_ADDRESSU]));
                glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GlAddress(ss[GFXSAMP_ADDRESSV]));
                const bool linearMag = ss[GFXSAMP_MAGFILTER] >= GFXTEXF_LINEAR;
                const bool linearMin = ss[GFXSAMP_MINFILTER] >= GFXTEXF_LINEAR;
                glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
                glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, linearMin ? GL_LINEAR : GL_NEAREST);
                if (gl.maxAnisotropy > 1.0f) {
                    const bool aniso = ss[GFXSAMP_MINFILTER] == GFXTEXF_ANISOTROPIC ||
                                       ss[GFXSAMP_MAGFILTER] == GFXTEXF_ANISOTROPIC;
                    const float amount = aniso ? std::clamp(static_cast<float>(ss[GFXSAMP_MAXANISOTROPY]), 1.0f,
                                                            gl.maxAnisotropy)
                                               : 1.0f;
                    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
                }
                float border[4];
                ArgbToFloats(ss[GFXSAMP_BORDERCOLOR], border);
                glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
                std::memcpy(known, ss, sizeof(gl.samplerState[unit]));
            }
            if (gl.samplerFor[unit] != gl.samplers[unit]) {
                glBindSampler(static_cast<GLuint>(unit), gl.samplers[unit]);
                gl.samplerFor[unit] = gl.samplers[unit];
            }
            // Texture-coordinate generation and transform.
            gl.ActiveUnit(unit);
            const uint32_t tci = ts[GFXTSS_TEXCOORDINDEX];
            const uint32_t gen = tci & 0xFFFF0000u;
            const uint32_t set = tci & 0xFFFFu;
            GLenum genMode = 0;
            if (gen == GFXTSS_TCI_CAMERASPACEPOSITION) genMode = GL_EYE_LINEAR;
            else if (gen == GFXTSS_TCI_CAMERASPACENORMAL) genMode = GL_NORMAL_MAP;
            else if (gen == GFXTSS_TCI_CAMERASPACEREFLECTIONVECTOR) genMode = GL_REFLECTION_MAP;
            else if (gen == GFXTSS_TCI_SPHEREMAP) genMode = GL_SPHERE_MAP;
            const GLenum genCoords[3] = {GL_S, GL_T, GL_R};
            const GLenum genCaps[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
            if (genMode == gl.genMode[unit]) {
                // unchanged
            } else if (genMode) {
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadIdentity(); // eye planes are given in eye space
                for (int c = 0; c < 3; ++c) {
                    if (genMode == GL_SPHERE_MAP && c == 2) {
                        glDisable(genCaps[c]);
                        continue;
                    }
                    glTexGeni(genCoords[c], GL_TEXTURE_GEN_MODE, static_cast<GLint>(genMode));
                    if (genMode == GL_EYE_LINEAR) {
                        float plane[4] = {0, 0, 0, 0};
                        plane[c] = 1.0f;
                        glTexGenfv(genCoords[c], GL_EYE_PLANE, plane);
                    }
                    glEnable(genCaps[c]);
                }
                glPopMatrix();
            } else {
                for (GLenum cap : genCaps)
                    glDisable(cap);
            }
            gl.genMode[unit] = genMode;
            // Direct3D feeds two-component coordinates as (u, v, 1, 0) and one as
            // (u, 1, 0, 0); GL feeds (u, v, 0, 1). Rearrange the rows to match,
            // and keep q at 1 unless a projected transform asks for a divide.
            const uint32_t flags = ts[GFXTSS_TEXTURETRANSFORMFLAGS];
            const uint32_t count = flags & 0xFF;
            float tm[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            if (count != 0) {
                const float* m = m_textureMatrices[unit].m;
                int inputs = 3;
                if (!genMode && set < 8 && layout.tex[set] >= 0)
                    inputs = layout.texSize[set];
                if (inputs == 2) {
                    const float rows[16] = {m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                                            0, 0, 0, 0, m[8], m[9], m[10], m[11]};
                    std::memcpy(tm, rows, sizeof(tm));
                } else if (inputs == 1) {
                    const float rows[16] = {m[0], m[1], m[2], m[3], 0, 0, 0, 0, 0, 0, 0, 0, m[4], m[5], m[6], m[7]};
                    std::memcpy(tm, rows, sizeof(tm));
                } else {
                    std::memcpy(tm, m, sizeof(tm));
                }
                const int qColumn = (flags & GFXTTFF_PROJECTED) && count >= 2 && count <= 4 ? static_cast<int>(count) - 1 : -1;
                for (int r = 0; r < 4; ++r) {
                    const float q = qColumn >= 0 ? tm[r * 4 + qColumn] : (r == 3 ? 1.0f : 0.0f);
                    tm[r * 4 + 3] = q;
                    // A 2D texture never reads r; keeping it plain lets an identity stay identity,
                    // which the rasteriser's fast paths look for.
                    if (qColumn < 0 && count <= 2)
                        tm[r * 4 + 2] = r == 2 ? 1.0f : 0.0f;
                }
            }
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixf(tm);
        }
        gl.unitsKnown = true;
        gl.samplersKnown = true;
    } else {
        // Textures may have new pixels even when no stage state changed.
        for (int unit = 0; unit < activeStages; ++unit) {
            if (cGfxTexture* t = m_textures[unit].get()) {
                if (t->m_uploadedVersion != t->GetContentVersion() && !t->IsRenderTarget()) {
                    gl.ActiveUnit(unit);
                    EnsureTexture(gl, *t, t->m_glName, t->m_uploadedVersion, m_stats);
                }
            }
        }
    }

    // Vertex arrays.
    cGfxVertexBuffer& vb = *m_stream;
    const bool vbChanged = vb.m_uploadedVersion != vb.GetContentVersion() || vb.m_glName == 0;
    if (vbChanged || (dirty & (kDirtyVertex | kDirtyStages))) {
        EnsureBuffer(vb, GL_ARRAY_BUFFER, vb.m_glName, vb.m_uploadedVersion, gl, m_stats);
        const GLsizei stride = static_cast<GLsizei>(m_streamStride);
        auto at = [&](int offset) {
            return reinterpret_cast<const void*>(static_cast<uintptr_t>(m_streamOffset + static_cast<uint32_t>(offset)));
        };
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(layout.positionSize, GL_FLOAT, stride, at(layout.position));
        if (layout.normal >= 0) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, stride, at(layout.normal));
        } else {
            glDisableClientState(GL_NORMAL_ARRAY);
            glNormal3f(0, 0, 0);
        }
        if (layout.diffuse >= 0) {
            glEnableClientState(GL_COLOR_ARRAY);
            if (layout.diffuseIsFloat)
                glColorPointer(4, GL_FLOAT, stride, at(layout.diffuse));
            else
                glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, at(layout.diffuse));
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            glColor4f(1, 1, 1, 1); // no vertex colour: opaque white, as Direct3D gives
        }
        for (int unit = 0; unit < 8; ++unit) {
            const uint32_t tci = m_stageStates[unit][GFXTSS_TEXCOORDINDEX];
            const uint32_t set = tci & 0xFFFF;
            gl.ActiveUnit(unit);
            if (unit < activeStages && (tci & 0xFFFF0000u) == 0 && set < 8 && layout.tex[set] >= 0) {
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(layout.texSize[set], layout.texType[set], stride, at(layout.tex[set]));
            } else {
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
        }
    }
    m_dirty = 0;
    return GFX_OK;
}

namespace {
uint32_t IndexCount(uint32_t type, uint32_t primitives) {
    switch (type) {
    case GFXPT_POINTLIST: return primitives;
    case GFXPT_LINELIST: return primitives * 2;
    case GFXPT_LINESTRIP: return primitives + 1;
    case GFXPT_TRIANGLELIST: return primitives * 3;
    case GFXPT_TRIANGLESTRIP:
    case GFXPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

GLenum GlPrimitive(uint32_t type) {
    switch (type) {
    case GFXPT_POINTLIST: return GL_POINTS;
    case GFXPT_LINELIST: return GL_LINES;
    case GFXPT_LINESTRIP: return GL_LINE_STRIP;
    case GFXPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case GFXPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}
} // namespace

GfxResult cGfxDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                                           uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) {
    const uint32_t count = IndexCount(type, primitiveCount);
    if (count == 0 || primitiveCount == 0 || primitiveCount > m_caps.maxPrimitiveCount || !m_indices || !m_stream ||
        m_streamStride == 0 || m_indices->IsLocked() || m_stream->IsLocked()) {
        ++m_stats.rejectedDraws;
        return GFX_ERR_INVALIDCALL;
    }
    cGfxIndexBuffer& ib = *m_indices;
    const uint32_t indexSize = ib.GetIndexSize();
    if ((uint64_t(startIndex) + count) * indexSize > ib.GetSize()) {
        ++m_stats.rejectedDraws;
        return GFX_ERR_INVALIDCALL;
    }
    const uint64_t streamBytes = m_stream->GetSize() > m_streamOffset ? m_stream->GetSize() - m_streamOffset : 0;
    const int64_t vertices = static_cast<int64_t>(streamBytes / m_streamStride);
    // Every index the draw reads must name a vertex inside the stream.
    const uint64_t version = ib.GetContentVersion();
    if (ib.m_maxIndexVersion != version) {
        uint32_t maxIndex = 0;
        const uint32_t n = ib.GetSize() / indexSize;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t v = indexSize == 2 ? reinterpret_cast<const uint16_t*>(ib.Data())[i]
                                        : reinterpret_cast<const uint32_t*>(ib.Data())[i];
            maxIndex = std::max(maxIndex, v);
        }
        ib.m_maxIndex = maxIndex;
        ib.m_maxIndexVersion = version;
    }
    if (baseVertex < 0 || int64_t(baseVertex) + ib.m_maxIndex >= vertices) {
        uint32_t lo = ~0u, hi = 0;
        for (uint32_t i = startIndex; i < startIndex + count; ++i) {
            uint32_t v = indexSize == 2 ? reinterpret_cast<const uint16_t*>(ib.Data())[i]
                                        : reinterpret_cast<const uint32_t*>(ib.Data())[i];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (int64_t(baseVertex) + lo < 0 || int64_t(baseVertex) + hi >= vertices) {
            ++m_stats.rejectedDraws;
            return GFX_ERR_INVALIDCALL;
        }
    }
    if (PrepareDraw(m_fvf) != GFX_OK) {
        ++m_stats.rejectedDraws;
        return GFX_ERR_INVALIDCALL;
    }
    EnsureBuffer(ib, GL_ELEMENT_ARRAY_BUFFER, ib.m_glName, ib.m_uploadedVersion, *m_gl, m_stats);
    (void)minIndex;
    (void)numVertices;
    glDrawElementsBaseVertex(GlPrimitive(type), static_cast<GLsizei>(count),
                             indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize), baseVertex);
    ++m_stats.drawCalls;
    m_stats.primitives += primitiveCount;
    return GFX_OK;
}

GfxResult cGfxDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    const uint32_t count = IndexCount(type, primitiveCount);
    if (count == 0 || !m_stream || m_streamStride == 0 || m_stream->IsLocked()) {
        ++m_stats.rejectedDraws;
        return GFX_ERR_INVALIDCALL;
    }
    const uint64_t streamBytes = m_stream->GetSize() > m_streamOffset ? m_stream->GetSize() - m_streamOffset : 0;
    if (uint64_t(startVertex) + count > streamBytes / m_streamStride || PrepareDraw(m_fvf) != GFX_OK) {
        ++m_stats.rejectedDraws;
        return GFX_ERR_INVALIDCALL;
    }
    glDrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    ++m_stats.drawCalls;
    m_stats.primitives += primitiveCount;
    return GFX_OK;
}

bool cGfxDevice::ReadPixels(const cGfxTexture* target, int x, int y, int width, int height,
                            std::vector<uint32_t>& out) {
    GfxDeviceGl& gl = *m_gl;
    out.clear();
    GLuint fbo = gl.backFbo;
    int tw = static_cast<int>(m_params.backBufferWidth), th = static_cast<int>(m_params.backBufferHeight);
    if (target) {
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
    glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
    gl.boundFbo = ~0u;
    m_dirty |= kDirtyTarget;
    return true;
}
