#pragma once
// What the device shares with its resources, and what it believes GL holds.
// Device layer only: every member is touched on the drawing thread alone,
// except GfxDeviceLink, which is under its lock.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxGlTables.h"
#include "platform/system/SystemThread.h"

// What resources share with their device: the device pointer (cleared when
// the device goes) and GL objects waiting to be deleted on the drawing thread.
struct GfxDeviceLink {
    struct Pending {
        int kind;
        uint32_t name;
        uint32_t aux;
        void* sync;
        uint64_t bytes; // a texture's, as counted in GfxStats::textureBytesHeld
    };
    std::mutex mutex;
    cGfxDevice* device = nullptr;
    std::vector<Pending> pending;
    std::atomic<bool> hasPending{false};
};

namespace gfxgl {
// Kinds of device state changed since they were last sent to GL.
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

constexpr int8_t kUnknown = -1;
} // namespace gfxgl

// One texture unit as the fixed-function combiner sees it.
struct GfxUnitState {
    uint32_t enabled = 0;
    GLuint texture = 0;
    GLint combineRgb = 0, combineAlpha = 0;
    GLint srcRgb[3] = {}, opRgb[3] = {}, srcAlpha[3] = {}, opAlpha[3] = {};
    GLfloat scaleRgb = 1, scaleAlpha = 1;
    uint32_t factor = 0;
    bool operator==(const GfxUnitState& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

struct GfxDeviceGl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool clipControl = false;
    bool s3tc = false;
    float maxAnisotropy = 1.0f;

    GLuint backFbo = 0, backColor = 0;
    uint32_t backDepthGeneration = 0;
    // The back buffer is the window's own framebuffer (it has the back
    // buffer's size), so Present only swaps. Its rows start at the bottom of
    // a drawable windowHeight rows high; drawing into it turns the clip origin.
    bool backIsWindow = false;
    int32_t windowHeight = 0;
    bool windowHasBackBufferFormat = false;
    bool windowDoubleBuffered = false;
    // A swap since the last draw into the window: its picture is in the front buffer.
    bool windowPresented = false;
    GLuint depth = 0;
    uint32_t depthWidth = 0, depthHeight = 0, depthGeneration = 0;
    GLuint samplers[8] = {};
    GLuint white = 0;

    // What GL holds, so unchanged values are not sent again.
    GLuint boundFbo = ~0u;
    GLuint boundArrayBuffer = ~0u;
    GLuint boundElementBuffer = ~0u;
    int8_t enabled[16];
    int8_t depthMask = gfxgl::kUnknown;
    GLenum depthFunc = 0;
    GLenum blend[4] = {};
    GLenum blendOp[2] = {};
    uint32_t blendColor = 0x12345678;
    GLenum alphaFunc = 0;
    float alphaRef = -1;
    GLenum cullFace = 0;
    GLenum clipOrigin = 0;
    uint32_t colorMask = ~0u;
    GLint stencilFunc[3] = {-1, -1, -1};
    GLenum stencilOps[3] = {};
    GLint stencilWriteMask = -1;
    GLenum polygonMode = 0;
    GLenum shadeModel = 0;
    // Both in GL's window coordinates of the bound framebuffer.
    GfxViewport viewport{~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
    GfxRect scissor{-1, -1, -1, -1};
    GfxUnitState units[8];
    bool unitsKnown = false;
    GLuint samplerFor[8] = {};
    uint32_t samplerState[8][GFXSAMP_COUNT];
    bool samplersKnown = false;
    GLenum genMode[8] = {};
    int activeUnit = -1;
    std::unordered_map<uint32_t, GfxVertexLayout> fvfLayouts;

    void Forget() {
        boundFbo = boundArrayBuffer = boundElementBuffer = ~0u;
        std::fill(std::begin(enabled), std::end(enabled), gfxgl::kUnknown);
        depthMask = gfxgl::kUnknown;
        depthFunc = 0;
        std::fill(std::begin(blend), std::end(blend), 0u);
        blendOp[0] = blendOp[1] = 0;
        blendColor = 0x12345678;
        alphaFunc = 0;
        alphaRef = -1;
        cullFace = clipOrigin = 0;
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

namespace gfxgl {
// Slots of GfxDeviceGl::enabled.
enum EnableSlot { kDepthTest, kBlend, kAlphaTest, kCull, kStencil, kScissorTest, kLighting, kNormalize,
                  kColorMaterial, kEnableSlots };

inline void SetEnabled(GfxDeviceGl& gl, EnableSlot slot, bool on) {
    static const GLenum kEnableCaps[kEnableSlots] = {GL_DEPTH_TEST, GL_BLEND,        GL_ALPHA_TEST,
                                                     GL_CULL_FACE,  GL_STENCIL_TEST, GL_SCISSOR_TEST,
                                                     GL_LIGHTING,   GL_NORMALIZE,    GL_COLOR_MATERIAL};
    int8_t v = on ? 1 : 0;
    if (gl.enabled[slot] == v)
        return;
    gl.enabled[slot] = v;
    if (on)
        glEnable(kEnableCaps[slot]);
    else
        glDisable(kEnableCaps[slot]);
}

// Makes sure a texture's GL object exists and holds the latest pixels. The
// texture ends up bound to the active unit.
void EnsureTexture(GfxDeviceGl& gl, cGfxTexture& t, GLuint& name, uint64_t& uploaded, uint64_t& heldBytes,
                   GfxStats& stats);
// Makes sure a buffer's GL object exists, is bound to target and holds the latest contents.
void EnsureBuffer(cGfxBuffer& b, GLenum target, GLuint& name, uint64_t& uploaded, GfxDeviceGl& gl, GfxStats& stats);
} // namespace gfxgl
