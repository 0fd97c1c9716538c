#pragma once
// A Direct3D-9-shaped device drawn through OpenGL's compatibility profile.
//
// Semantics follow Direct3D 9 where the engine can see them: row-vector
// matrices, depth 0..1, pixel centres on integer coordinates (the half-pixel
// rule), texture row 0 at the top for loaded textures and render targets
// alike, clockwise front faces with counter-clockwise culling by default,
// and a viewport given from the top-left corner. Render targets are
// framebuffer objects sharing one depth-stencil buffer. A windowed back
// buffer of the window's size is the window's own framebuffer (drawn with y
// flipped, as its rows start at the bottom), and Present only swaps; any
// other back buffer is a framebuffer object that Present scales into the
// window. Device loss never happens.
//
// Threads: resources may be created, locked and released on any thread;
// they keep a CPU copy, and their GL objects are made, uploaded and deleted
// lazily on the main thread (the process's first), which alone makes the
// device and calls everything else. Debug builds stop at a drawing call
// (draws, flushes, clears, frames, binds of resources, read-back) made on
// another thread.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GfxBuffer.h"
#include "platform/gfx/GfxQuery.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/GfxVertexDeclaration.h"

struct GfxDeviceGl;
struct GfxFrameRecord;
struct GfxVertexLayout;

// Who draws: the window system's driver as SDL names it ("x11", "wayland",
// "offscreen"), and the GL renderer and version strings.
struct GfxAdapterIdentifier {
    std::string driver;
    std::string renderer;
    std::string version;
};

class cGfxDevice {
public:
    // Makes the GL context on params.deviceWindow (an SDL_Window* created with
    // SDL_WINDOW_OPENGL) and the back buffer of the requested size. Null with
    // a reason in error when the window or GL cannot do it.
    static std::unique_ptr<cGfxDevice> Create(const GfxPresentParams& params, std::string* error = nullptr);
    ~cGfxDevice();
    cGfxDevice(const cGfxDevice&) = delete;
    cGfxDevice& operator=(const cGfxDevice&) = delete;

    // Resources (any thread). Null on invalid arguments.
    std::shared_ptr<cGfxVertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                                         uint32_t pool);
    std::shared_ptr<cGfxIndexBuffer> CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format,
                                                       uint32_t pool);
    std::shared_ptr<cGfxTexture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                               uint32_t format, uint32_t pool);
    // A one-level texture that takes the pixels as its processor copy
    // (tight rows, exactly the level's size) instead of copying them. The
    // pixels are taken only when a texture is made.
    std::shared_ptr<cGfxTexture> CreateTexture(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                               std::vector<uint8_t>&& level);
    // A one-level texture uploaded at once from the caller's tight rows
    // (size bytes, exactly the level's), keeping no processor copy of them
    // (main thread). Null on invalid arguments.
    std::shared_ptr<cGfxTexture> CreateUploadedTexture(uint32_t width, uint32_t height, uint32_t format,
                                                       uint32_t pool, const uint8_t* level, size_t size);
    std::shared_ptr<cGfxVertexDeclaration> CreateVertexDeclaration(const GfxVertexElement* elements);
    std::shared_ptr<cGfxQuery> CreateQuery(uint32_t type);

    // Uploads the texture's pixels now (main thread), so its first draw does
    // not pay for them.
    GfxResult PreloadTexture(cGfxTexture& texture);
    // Reads an uploaded texture's level back from GL into level (sized for
    // it; main thread). False when GL does not hold it.
    bool ReadBackTexture(cGfxTexture& texture, std::vector<uint8_t>& level);

    // Device.
    GfxResult TestCooperativeLevel() const { return GFX_OK; }
    // Resizes the back buffer and shared depth buffer and applies the swap interval.
    GfxResult Reset(const GfxPresentParams& params);
    const GfxPresentParams& GetPresentParams() const { return m_params; }
    const GfxCaps& GetCaps() const { return m_caps; }
    uint32_t GetAvailableTextureMem() const { return m_textureMemory; }
    const GfxAdapterIdentifier& GetAdapterIdentifier() const { return m_adapter; }
    bool CheckTextureFormat(uint32_t format, uint32_t usage) const;
    void* GetWindow() const { return m_params.deviceWindow; }
    // Whether the back buffer is the window's own framebuffer (Present only swaps).
    bool DrawsIntoWindow() const;

    // Frame.
    GfxResult BeginScene();
    GfxResult EndScene();
    GfxResult Present();
    // Clears the current viewport (and scissor rectangle while the test is on) of the current target.
    GfxResult Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);

    // State. Values are stored and sent to GL at the next draw or clear.
    GfxResult SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;
    GfxResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    uint32_t GetSamplerState(uint32_t sampler, uint32_t type) const;
    GfxResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const;
    // A row-major matrix of sixteen floats (the cMatrix layout).
    GfxResult SetTransform(uint32_t state, const float* matrix);
    GfxResult GetTransform(uint32_t state, float* matrix) const;
    GfxResult SetViewport(const GfxViewport& viewport);
    const GfxViewport& GetViewport() const { return m_viewport; }
    GfxResult SetScissorRect(const GfxRect& rect);
    const GfxRect& GetScissorRect() const { return m_scissor; }
    GfxResult SetTexture(uint32_t stage, const std::shared_ptr<cGfxTexture>& texture);
    const std::shared_ptr<cGfxTexture>& GetTexture(uint32_t stage) const;
    // A render-target texture, or null for the back buffer. Like Direct3D,
    // resets the viewport and scissor rectangle to the whole target.
    GfxResult SetRenderTarget(const std::shared_ptr<cGfxTexture>& target);
    const std::shared_ptr<cGfxTexture>& GetRenderTarget() const { return m_target; }
    uint32_t GetTargetWidth() const;
    uint32_t GetTargetHeight() const;
    GfxResult SetStreamSource(const std::shared_ptr<cGfxVertexBuffer>& buffer, uint32_t offset, uint32_t stride);
    const std::shared_ptr<cGfxVertexBuffer>& GetStreamSource() const { return m_stream; }
    GfxResult SetIndices(const std::shared_ptr<cGfxIndexBuffer>& buffer);
    const std::shared_ptr<cGfxIndexBuffer>& GetIndices() const { return m_indices; }
    GfxResult SetFVF(uint32_t fvf);
    uint32_t GetFVF() const { return m_fvf; }
    GfxResult SetVertexDeclaration(const std::shared_ptr<cGfxVertexDeclaration>& declaration);
    GfxResult SetLight(uint32_t index, const GfxLight& light);
    GfxResult GetLight(uint32_t index, GfxLight* light) const;
    GfxResult LightEnable(uint32_t index, bool enable);
    bool IsLightEnabled(uint32_t index) const;
    GfxResult SetMaterial(const GfxMaterial& material);
    const GfxMaterial& GetMaterial() const { return m_material; }

    // Drawing. Ranges outside the bound buffers are refused, never read.
    GfxResult DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                   uint32_t startIndex, uint32_t primitiveCount);
    GfxResult DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);

    // Reads pixels of the back buffer (target null) or a render target as
    // 0xAARRGGBB words, rows top first. Finishes pending drawing first.
    bool ReadPixels(const cGfxTexture* target, int x, int y, int width, int height, std::vector<uint32_t>& out);

    // Sends what is gathered and waits until the driver has drawn it all
    // (benchmarks timing whole frames).
    void Finish();

    // While a record is given (benchmarks), every draw is also written into
    // it as a bare GL program would draw it (GfxFrameRecord.h); null stops.
    void SetFrameRecord(GfxFrameRecord* record) { m_record = record; }

    const GfxStats& GetStats() const { return m_stats; }
    // The textures the driver holds stay counted: they are still there.
    void ResetStats() {
        const uint64_t held = m_stats.textureBytesHeld;
        m_stats = GfxStats();
        m_stats.textureBytesHeld = m_stats.textureBytesPeak = held;
    }

    // Sends the small draws gathered so far (main thread). Textures call it
    // before their pixels change; targets, viewports, clears, frame calls
    // and read-backs do too.
    void DrawGathered() { BatchBarrier(); }

    // For code that drives GL itself in between (benchmarks): make the
    // context current, and forget what the device believes GL holds.
    void MakeCurrent();
    void InvalidateGlState();

private:
    cGfxDevice();
    friend class cGfxResource;
    friend class cGfxQuery;

    bool Initialise(const GfxPresentParams& params, std::string* error);
    // What the window's own framebuffer offers (depth, stencil, double buffering).
    void QueryWindowFramebuffer();
    // Gives the back buffer a framebuffer object of its own (its contents undefined).
    void MakeOffscreenBackBuffer();
    // Present's copy of an offscreen back buffer into the window, scaled to its size.
    void BlitBackBufferToWindow();
    bool CanCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                          uint32_t pool) const;
    void ProcessPendingDeletes();
    // Whether every index an indexed draw reads lies in the buffer and names a vertex of the stream.
    bool IndicesInStream(cGfxIndexBuffer& ib, int32_t baseVertex, uint32_t startIndex, uint32_t count);
    // The matrix a transform state names, or null.
    GfxMatrix* TransformSlot(uint32_t state);

    // Sends the changed state to GL before a draw (fvfOrDecl ~0u: before a
    // clear, which needs only the target, viewport and scissor). One flush
    // per kind of dirty state. For the batch, its own buffer feeds the
    // vertex arrays instead of the stream source.
    GfxResult PrepareDraw(uint32_t fvfOrDecl, bool batchArrays = false);

    // Small triangle lists that share every state but the world matrix are
    // gathered on the processor, already in world space, and sent to GL as
    // one draw (GfxBatch.cpp): the driver's cost per draw dwarfs the
    // transform of a few vertices. Two batches stay open, each with the
    // state it was gathered under, so that draws alternating between two
    // states (a panel's icons and their labels) still make two GL draws: a
    // draw joins the earlier batch only where nothing in the later one
    // covers its pixels. True when the draw joined a batch; false when it
    // must be drawn on its own.
    bool TryBatch(uint32_t type, int32_t baseVertex, uint32_t start, uint32_t count, bool indexed);
    // Whether the stages read the texture factor and no vertex colour, with
    // operations that give the same result when the factor comes as the
    // vertex colour instead (an unlit format, no declaration).
    bool FactorAsVertexColour() const;
    // Has the stages read the vertex colour where they read the texture
    // factor, keeping what they read before in saved.
    void FactorArgumentsToDiffuse(uint32_t saved[8][4]);
    void RestoreArguments(const uint32_t saved[8][4]);
    // A draw of vertices without colours that reads the texture factor (and
    // could take it as the vertex colour) gets the factor as its one colour
    // instead: the rasteriser then shades it with the code it made for the
    // gathered draws, which carry the factor in their colours, instead of
    // building new code the first time such a draw comes (a few milliseconds
    // of one frame on a software rasteriser). False when the draw does not
    // qualify; then nothing changed. EndFactorAsColour puts the state back.
    bool BeginFactorAsColour(uint32_t saved[8][4]);
    void EndFactorAsColour(const uint32_t saved[8][4]);
    // The two around one draw sent alone, the state put back however the draw ends.
    class FactorAsColourScope {
    public:
        explicit FactorAsColourScope(cGfxDevice& device)
            : m_device(device), m_active(device.BeginFactorAsColour(m_saved)) {}
        ~FactorAsColourScope() {
            if (m_active)
                m_device.EndFactorAsColour(m_saved);
        }
        FactorAsColourScope(const FactorAsColourScope&) = delete;
        FactorAsColourScope& operator=(const FactorAsColourScope&) = delete;

    private:
        cGfxDevice& m_device;
        uint32_t m_saved[8][4] = {};
        bool m_active;
    };
    // Everything a gathered draw's pixels depend on but its vertices, its
    // world matrix and the target.
    struct DrawState {
        uint32_t renderStates[GFXRS_COUNT] = {};
        uint32_t samplerStates[16][GFXSAMP_COUNT] = {};
        uint32_t stageStates[8][GFXTSS_COUNT] = {};
        GfxMatrix view, projection, textureMatrices[8];
        GfxViewport viewport;
        GfxRect scissor;
        std::shared_ptr<cGfxTexture> textures[8];
        uint32_t fvf = 0;
        std::shared_ptr<cGfxVertexDeclaration> declaration;
        GfxLight lights[8];
        bool lightEnabled[8] = {};
        GfxMaterial material;
    };
    struct Batch;
    // Calls f(kept field, the device's field) for every field of DrawState.
    template <class Device, class Kept, class F>
    static void ForEachDrawField(Device& device, Kept& kept, F&& f);
    void SaveDrawState(DrawState& kept) const;
    // Exchanges the device's drawing state with the state kept.
    void SwapDrawState(DrawState& kept);
    // Whether the device's drawing state is the one kept (but for the
    // texture factor when ignoreFactor: a batch carrying it in its colours).
    bool IsDrawState(const DrawState& kept, bool ignoreFactor) const;
    // Draws what the batch holds and empties it (nothing when it is empty).
    void FlushBatch(Batch& batch);
    // Before a change of target, a frame call or a read-back: what was
    // gathered is drawn, in its order, with the state it was gathered under.
    void BatchBarrier() {
        if (m_earlier.draws != 0)
            FlushBatch(m_earlier);
        if (m_batch.draws != 0)
            FlushBatch(m_batch);
    }
    // A state setter changed a value: the open batch's state may no longer be the device's.
    void BatchStateChanged() { m_batchStale = m_batch.draws != 0; }
    // Grows a vector without clearing what the gathering writes at once.
    template <class T>
    struct UncleanedAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UncleanedAllocator<U>;
        };
        UncleanedAllocator() = default;
        template <class U>
        UncleanedAllocator(const UncleanedAllocator<U>&) noexcept {}
        template <class U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
    };
    struct Batch {
        std::vector<uint8_t, UncleanedAllocator<uint8_t>> vertices;
        std::vector<uint32_t, UncleanedAllocator<uint32_t>> indices;
        uint32_t fvf = 0;
        std::shared_ptr<cGfxVertexDeclaration> declaration;
        uint32_t stride = 0;
        uint32_t vertexCount = 0;
        uint32_t draws = 0;
        // Every vertex gathered has a colour of alpha 1 (or none).
        bool coloursOpaque = true;
        // The vertices' colour holds the texture factor each draw had; the
        // stages read it in the factor's place (FactorAsVertexColour).
        bool factorInColour = false;
        // The state the draws were gathered under.
        DrawState state;
        // Where a gathered vertex's position lies.
        int positionAt = 0;
        // The window pixels the first boundedVertices gathered may cover,
        // worked out only when a draw would pass them.
        float bounds[4] = {};
        uint32_t boundedVertices = 0;
    };
    // Binds the target's framebuffer and sizes the shared depth buffer;
    // answers the dirty bits of state it changed behind the caches.
    uint32_t FlushTarget();
    // The rows a draw into the current target counts from the bottom: the
    // window's height when the target is the window, else 0 (rows top first).
    int32_t WindowRows() const;
    // GL's y of a band of rows given from the top.
    int32_t GlRow(int32_t top, int32_t height) const;
    void FlushViewport();
    void FlushScissor();
    // Depth, blend, alpha test, culling, colour mask, stencil, fill and shading.
    void FlushRaster();
    void FlushTransforms(uint32_t dirty);
    // The vertex layout of the current format or declaration; false when it cannot be drawn.
    bool CurrentLayout(GfxVertexLayout& layout);
    void FlushLighting(const GfxVertexLayout& layout);
    // Combiners, textures, samplers, coordinate generation and texture matrices of every unit.
    void FlushStages(const GfxVertexLayout& layout, int activeStages);
    void UploadStageTextures(int activeStages);
    // Whether every pixel of the draw comes out with alpha 1 (textures,
    // vertex colours and the factor its stage reads all opaque); then
    // blending a source over the target by its alpha is the source, and
    // GL skips the blend. colourAlphaOne: the vertex colours' alpha is 1.
    bool AlphaIsOne(int activeStages, bool colourAlphaOne) const;
    void FlushBlendEnable(int activeStages, bool colourAlphaOne);
    void FlushVertexArrays(const GfxVertexLayout& layout, int activeStages);
    // Points the arrays into the bound array buffer at offset (or, with
    // none bound, at that address), with stride.
    void PointVertexArrays(const GfxVertexLayout& layout, int activeStages, uintptr_t offset, uint32_t stride);
    // Appends the draw about to be made to m_record (start: its first index, or vertex when not indexed).
    void RecordDraw(uint32_t type, int32_t baseVertex, uint32_t start, uint32_t count, bool indexed);
    void RecordClear(uint32_t flags, uint32_t argb, float z);

    std::shared_ptr<GfxDeviceLink> m_link;
    std::unique_ptr<GfxDeviceGl> m_gl;
    GfxPresentParams m_params;
    // The full-screen window's real size, asked of the window system once per
    // reset (a round trip to the server is too dear for every frame).
    int m_fullScreenWidth = 0, m_fullScreenHeight = 0;
    GfxCaps m_caps;
    GfxAdapterIdentifier m_adapter;
    uint32_t m_textureMemory = 0;
    GfxStats m_stats;

    uint32_t m_renderStates[GFXRS_COUNT] = {};
    uint32_t m_samplerStates[16][GFXSAMP_COUNT] = {};
    uint32_t m_stageStates[8][GFXTSS_COUNT] = {};
    GfxMatrix m_world, m_view, m_projection, m_textureMatrices[8];
    GfxViewport m_viewport;
    GfxRect m_scissor;
    std::shared_ptr<cGfxTexture> m_textures[8];
    std::shared_ptr<cGfxTexture> m_target;
    std::shared_ptr<cGfxVertexBuffer> m_stream;
    uint32_t m_streamOffset = 0;
    uint32_t m_streamStride = 0;
    std::shared_ptr<cGfxIndexBuffer> m_indices;
    uint32_t m_fvf = 0;
    std::shared_ptr<cGfxVertexDeclaration> m_declaration;
    GfxLight m_lights[8];
    bool m_lightEnabled[8] = {};
    GfxMaterial m_material;
    bool m_inScene = false;
    // The back buffer holds only what Reset cleared it to.
    bool m_backBufferUntouched = false;
    uint32_t m_dirty = ~0u;
    GfxFrameRecord* m_record = nullptr;
    // The open batch, and the one opened before it, drawn first.
    Batch m_batch, m_earlier;
    // A setter changed a value since the open batch's first draw.
    bool m_batchStale = false;
    // The batch being drawn (PrepareDraw points the arrays into it).
    const Batch* m_drawingBatch = nullptr;
    // The colour of vertices that carry none: opaque white as Direct3D
    // gives, or the texture factor during a draw that takes it as its colour.
    uint32_t m_colourWithoutArray = 0xFFFFFFFFu;
};
