// Gathering small draws into one (GfxDevice.h, TryBatch). A draw joins the
// batch when it is a triangle list of few vertices with plain positions and
// an affine world matrix; its vertices are copied with the position (and
// the normal, by the inverse transpose, which is what GL does with the
// model-view matrix) taken into world space, so the whole batch draws
// under the view alone and every pixel comes out as if drawn one by one.
// A setter that changes a value leaves the gathered draws as they are:
// each batch keeps the state it was gathered under and is drawn with it.
// The next draw of another state opens a new batch, the one before it
// staying open too, and a draw of the earlier batch's state joins that one
// when nothing gathered in the later batch may cover its pixels, which
// keeps every pixel as the draws in their order make it. A third state
// draws the earlier batch; a draw not gathered, a clear, a target, a
// viewport, a frame or a read-back draws both, in their order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/gfx/GfxGlState.h"

using namespace gfxgl;

namespace {

// A draw referring to more vertices than this is drawn on its own: its
// copy would cost more than the call it saves.
constexpr uint32_t kMaxDrawVertices = 1024;
// The batch is drawn once it holds this many vertices.
constexpr uint32_t kMaxBatchVertices = 65536;

// The upper-left 3 x 3 of a row-major matrix, inverted and transposed, as
// rows; false when it has no inverse.
bool NormalMatrix(const float* m, float out[9]) {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    if (!(std::fabs(det) > 1e-20f))
        return false;
    const float s = 1.0f / det;
    // The inverse's element (r, c) is cofactor (c, r) / det; its transpose is cofactor (r, c) / det.
    out[0] = A * s;
    out[1] = B * s;
    out[2] = C * s;
    out[3] = -(b * i - c * h) * s;
    out[4] = (a * i - c * g) * s;
    out[5] = -(a * h - b * g) * s;
    out[6] = (b * f - c * e) * s;
    out[7] = -(a * f - c * d) * s;
    out[8] = (a * e - b * d) * s;
    return true;
}

template <uint32_t Size>
uint32_t ReadIndex(const uint8_t* data, uint32_t i) {
    if constexpr (Size == 2) {
        uint16_t v;
        std::memcpy(&v, data + static_cast<size_t>(i) * 2, 2);
        return v;
    } else {
        uint32_t v;
        std::memcpy(&v, data + static_cast<size_t>(i) * 4, 4);
        return v;
    }
}

// The least and greatest of count indices from start. Read through a
// pointer with a size_t count, so the compiler may take several at a time.
template <uint32_t Size>
void IndexRange(const uint8_t* data, uint32_t start, uint32_t count, uint32_t& least, uint32_t& greatest) {
    const uint8_t* from = data + static_cast<size_t>(start) * Size;
    uint32_t a = ~0u, b = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = ReadIndex<Size>(from, static_cast<uint32_t>(i));
        a = std::min(a, index);
        b = std::max(b, index);
    }
    least = a;
    greatest = b;
}

// The batch's indices of count indices from start, whose vertices were
// copied from the stream's vertex lo on to the batch's vertex first.
template <uint32_t Size>
void RebaseIndices(const uint8_t* data, uint32_t start, uint32_t count, int64_t fromLo, uint32_t first,
                   uint32_t* out) {
    const uint8_t* from = data + static_cast<size_t>(start) * Size;
    // Every index read lies in lo .. hi, so the difference fits and the sum wraps as before.
    const uint32_t shift = first - static_cast<uint32_t>(fromLo);
    for (size_t i = 0; i < count; ++i)
        out[i] = ReadIndex<Size>(from, static_cast<uint32_t>(i)) + shift;
}

// Copies count vertices of head + tail bytes each into vertices with four
// bytes more, left open after the head (where a colour goes in). Inlined
// into each call below, so the sizes it is called with become fixed-size copies.
[[gnu::always_inline]] inline void CopyGapped(uint8_t* to, const uint8_t* from, uint32_t count, size_t head,
                                              size_t tail) {
    for (uint32_t v = 0; v < count; ++v, to += head + 4 + tail, from += head + tail) {
        std::memcpy(to, from, head);
        std::memcpy(to + head + 4, from + head, tail);
    }
}

void CopyOpeningGap(uint8_t* to, const uint8_t* from, uint32_t count, size_t head, size_t tail) {
    // The formats the game draws most: a position, or a position and a
    // normal, before the colour; one set of texture coordinates after it.
    if (head == 12 && tail == 8)
        CopyGapped(to, from, count, 12, 8);
    else if (head == 24 && tail == 8)
        CopyGapped(to, from, count, 24, 8);
    else if (head == 12 && tail == 0)
        CopyGapped(to, from, count, 12, 0);
    else
        CopyGapped(to, from, count, head, tail);
}

// The most gathered formats in one pass over each vertex: the position
// (at the vertex's start) and the normal (right after it, when Normal) into
// world space, the colour put into the gap after Head bytes and the Tail
// bytes behind it copied. The arithmetic is the general path's, operation
// for operation, so the batch holds the same bits; one pass instead of
// three keeps a batch's memory from being walked again after it has left
// the cache.
template <size_t Head, size_t Tail, bool Normal>
void GatherColoured(uint8_t* to, const uint8_t* from, uint32_t count, const float* w, const float* r,
                    uint32_t colour) {
    static_assert(Head == (Normal ? 24 : 12), "the position, and the normal, fill the head");
    // The matrices in locals: the bytes written could alias them, which
    // would have them read again for every vertex.
    const float w0 = w[0], w1 = w[1], w2 = w[2], w4 = w[4], w5 = w[5], w6 = w[6], w8 = w[8], w9 = w[9],
                w10 = w[10], w12 = w[12], w13 = w[13], w14 = w[14];
    const float r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3], r4 = r[4], r5 = r[5], r6 = r[6], r7 = r[7], r8 = r[8];
    for (uint32_t v = 0; v < count; ++v, to += Head + 4 + Tail, from += Head + Tail) {
        float p0, p1, p2;
        std::memcpy(&p0, from, 4);
        std::memcpy(&p1, from + 4, 4);
        std::memcpy(&p2, from + 8, 4);
        const float q0 = p0 * w0 + p1 * w4 + p2 * w8 + w12;
        const float q1 = p0 * w1 + p1 * w5 + p2 * w9 + w13;
        const float q2 = p0 * w2 + p1 * w6 + p2 * w10 + w14;
        if constexpr (Normal) {
            float n0, n1, n2;
            std::memcpy(&n0, from + 12, 4);
            std::memcpy(&n1, from + 16, 4);
            std::memcpy(&n2, from + 20, 4);
            const float t0 = n0 * r0 + n1 * r3 + n2 * r6;
            const float t1 = n0 * r1 + n1 * r4 + n2 * r7;
            const float t2 = n0 * r2 + n1 * r5 + n2 * r8;
            std::memcpy(to + 12, &t0, 4);
            std::memcpy(to + 16, &t1, 4);
            std::memcpy(to + 20, &t2, 4);
        }
        uint8_t tail[Tail];
        std::memcpy(tail, from + Head, Tail);
        std::memcpy(to, &q0, 4);
        std::memcpy(to + 4, &q1, 4);
        std::memcpy(to + 8, &q2, 4);
        std::memcpy(to + Head, &colour, sizeof(colour));
        std::memcpy(to + Head + 4, tail, Tail);
    }
}

// Any other gathered format: the vertices copied (the colour's gap opened
// when one is put in), the factor written as their colour, then each
// vertex taken into world space; coloursOpaque falls at the first vertex
// whose own colour is not opaque.
void GatherAnyFormat(uint8_t* out, const uint8_t* source, uint32_t vertices, const GfxVertexLayout& layout,
                     const float* w, const float* normalMatrix, bool insertColour, bool factorInColour, int colourAt,
                     uint32_t factor, uint32_t sourceStride, uint32_t stride, bool& coloursOpaque) {
    if (!insertColour) {
        std::memcpy(out, source, static_cast<size_t>(vertices) * stride);
    } else {
        // Every element after the colour's place moves on by the colour's four bytes.
        const size_t head = static_cast<size_t>(colourAt);
        CopyOpeningGap(out, source, vertices, head, sourceStride - head);
    }
    if (factorInColour) {
        // B G R A in memory, as Direct3D's colours lie.
        for (uint32_t v = 0; v < vertices; ++v)
            std::memcpy(out + static_cast<size_t>(v) * stride + colourAt, &factor, sizeof(factor));
    }
    for (uint32_t v = 0; v < vertices; ++v, out += stride) {
        if (!factorInColour && layout.diffuse >= 0 && coloursOpaque) {
            if (layout.diffuseIsFloat) {
                float alpha = 0.0f;
                std::memcpy(&alpha, out + layout.diffuse + 12, sizeof(alpha));
                coloursOpaque = alpha >= 1.0f;
            } else {
                coloursOpaque = out[layout.diffuse + 3] == 0xFF; // B G R A in memory
            }
        }
        float p[3];
        std::memcpy(p, out + layout.position, sizeof(p));
        const float q[3] = {p[0] * w[0] + p[1] * w[4] + p[2] * w[8] + w[12],
                            p[0] * w[1] + p[1] * w[5] + p[2] * w[9] + w[13],
                            p[0] * w[2] + p[1] * w[6] + p[2] * w[10] + w[14]};
        std::memcpy(out + layout.position, q, sizeof(q));
        if (layout.normal >= 0) {
            float n[3];
            std::memcpy(n, out + layout.normal, sizeof(n));
            const float* r = normalMatrix;
            const float t[3] = {n[0] * r[0] + n[1] * r[3] + n[2] * r[6], n[0] * r[1] + n[1] * r[4] + n[2] * r[7],
                                n[0] * r[2] + n[1] * r[5] + n[2] * r[8]};
            std::memcpy(out + layout.normal, t, sizeof(t));
        }
    }
}

// Colour operations that read nothing but their two arguments (and the
// texture's or the current alpha), so an argument may come from another
// source holding the same value.
bool TwoArgumentOp(uint32_t op) {
    return (op >= GFXTOP_DISABLE && op <= GFXTOP_ADDSMOOTH) || op == GFXTOP_BLENDTEXTUREALPHA ||
           op == GFXTOP_BLENDCURRENTALPHA;
}

constexpr uint32_t kArgumentStates[] = {GFXTSS_COLORARG1, GFXTSS_COLORARG2, GFXTSS_ALPHAARG1, GFXTSS_ALPHAARG2};

// What GL must be given again once a batch's own state is put in the device's place.
constexpr uint32_t kDirtyDrawState = kDirtyViewport | kDirtyScissor | kDirtyRaster | kDirtyTransform |
                                     kDirtyLighting | kDirtyStages | kDirtyVertex | kDirtySamplers | kDirtyProjection;

// GL fills the pixels whose centres lie inside a triangle, so a draw's
// pixels lie within its vertices' box; the margin covers the difference
// between the processor's rounding and the driver's, far below a pixel.
constexpr float kBoundsMargin = 0.5f;

// a times b, row-major four by four.
void MultiplyMatrices(const float* a, const float* b, float* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
}

// Grows bounds (left, top, right, bottom, in window pixels) over count
// vertices from first (at stride, positions at positionAt) taken by
// matrix m into clip space and by the viewport into the window; the whole
// plane once a vertex lies behind the eye, where GL clips and what it
// covers is not worth working out.
void ExtendBounds(const float* m, const GfxViewport& viewport, const uint8_t* first, uint32_t count,
                  uint32_t stride, int positionAt, float bounds[4]) {
    float left = INFINITY, right = -INFINITY, lowest = INFINITY, highest = -INFINITY; // clip space's y grows up
    const bool affine = m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f;
    for (uint32_t v = 0; v < count; ++v) {
        float p[3];
        std::memcpy(p, first + static_cast<size_t>(v) * stride + positionAt, sizeof(p));
        float x = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
        float y = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
        if (!affine) {
            const float w = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
            if (!(w > 1e-6f)) {
                bounds[0] = bounds[1] = -INFINITY;
                bounds[2] = bounds[3] = INFINITY;
                return;
            }
            x /= w;
            y /= w;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    if (count == 0)
        return;
    const float halfWidth = 0.5f * static_cast<float>(viewport.width);
    const float halfHeight = 0.5f * static_cast<float>(viewport.height);
    const float x0 = static_cast<float>(viewport.x), y0 = static_cast<float>(viewport.y);
    bounds[0] = std::min(bounds[0], x0 + (left + 1.0f) * halfWidth);
    bounds[1] = std::min(bounds[1], y0 + (1.0f - highest) * halfHeight);
    bounds[2] = std::max(bounds[2], x0 + (right + 1.0f) * halfWidth);
    bounds[3] = std::max(bounds[3], y0 + (1.0f - lowest) * halfHeight);
}

// Whether two draws' bounds may share a pixel.
bool BoundsMeet(const float* a, const float* b) {
    constexpr float gap = 2.0f * kBoundsMargin;
    return a[0] < b[2] + gap && b[0] < a[2] + gap && a[1] < b[3] + gap && b[1] < a[3] + gap;
}

void EmptyBounds(float bounds[4]) {
    bounds[0] = bounds[1] = INFINITY;
    bounds[2] = bounds[3] = -INFINITY;
}

} // namespace

// Every field of a batch's kept state beside the device's own, in one list,
// so keeping, swapping and comparing cannot miss one; the cheap fields that
// differ most often come first, for the comparison's sake.
template <class Device, class Kept, class F>
void cGfxDevice::ForEachDrawField(Device& device, Kept& kept, F&& f) {
    f(kept.fvf, device.m_fvf);
    f(kept.declaration, device.m_declaration);
    f(kept.stageStates, device.m_stageStates);
    f(kept.textures, device.m_textures);
    f(kept.renderStates, device.m_renderStates);
    f(kept.samplerStates, device.m_samplerStates);
    f(kept.view, device.m_view);
    f(kept.projection, device.m_projection);
    f(kept.textureMatrices, device.m_textureMatrices);
    f(kept.viewport, device.m_viewport);
    f(kept.scissor, device.m_scissor);
    f(kept.lights, device.m_lights);
    f(kept.lightEnabled, device.m_lightEnabled);
    f(kept.material, device.m_material);
}

void cGfxDevice::SaveDrawState(DrawState& kept) const {
    ForEachDrawField(*this, kept, [](auto& field, const auto& value) {
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memcpy(&field, &value, sizeof(T));
        else if constexpr (std::is_array_v<T>)
            std::copy(std::begin(value), std::end(value), std::begin(field));
        else
            field = value;
    });
}

void cGfxDevice::SwapDrawState(DrawState& kept) {
    ForEachDrawField(*this, kept, [](auto& field, auto& value) { std::swap(field, value); });
}

bool cGfxDevice::IsDrawState(const DrawState& kept, bool ignoreFactor) const {
    bool same = true;
    ForEachDrawField(*this, kept, [&](const auto& field, const auto& value) {
        using T = std::remove_cvref_t<decltype(field)>;
        if (!same)
            return;
        if constexpr (std::is_same_v<T, uint32_t[GFXRS_COUNT]>) {
            // A batch carrying the texture factor in its colours does not read it.
            if (ignoreFactor) {
                constexpr size_t factor = GFXRS_TEXTUREFACTOR;
                same = std::memcmp(field, value, factor * sizeof(uint32_t)) == 0 &&
                       std::memcmp(field + factor + 1, value + factor + 1, (GFXRS_COUNT - factor - 1) * sizeof(uint32_t)) == 0;
                return;
            }
        }
        if constexpr (std::is_trivially_copyable_v<T>)
            same = std::memcmp(&field, &value, sizeof(T)) == 0;
        else if constexpr (std::is_array_v<T>)
            same = std::equal(std::begin(field), std::end(field), std::begin(value));
        else
            same = field == value;
    });
    return same;
}

bool cGfxDevice::FactorAsVertexColour() const {
    if (m_declaration || m_renderStates[GFXRS_LIGHTING])
        return false;
    bool readsFactor = false;
    for (int stage = 0; stage < 8 && m_stageStates[stage][GFXTSS_COLOROP] != GFXTOP_DISABLE; ++stage) {
        const uint32_t* ts = m_stageStates[stage];
        if (!TwoArgumentOp(ts[GFXTSS_COLOROP]) || !TwoArgumentOp(ts[GFXTSS_ALPHAOP]))
            return false;
        for (uint32_t state : kArgumentStates) {
            const uint32_t source = ts[state] & GFXTA_SELECTMASK;
            // The first stage's current colour is the vertex colour.
            if (source == GFXTA_DIFFUSE || (source == GFXTA_CURRENT && stage == 0))
                return false;
            readsFactor = readsFactor || source == GFXTA_TFACTOR;
        }
    }
    return readsFactor;
}

void cGfxDevice::FactorArgumentsToDiffuse(uint32_t saved[8][4]) {
    for (int stage = 0; stage < 8; ++stage)
        for (int a = 0; a < 4; ++a) {
            uint32_t& argument = m_stageStates[stage][kArgumentStates[a]];
            saved[stage][a] = argument;
            if ((argument & GFXTA_SELECTMASK) == GFXTA_TFACTOR)
                argument = (argument & ~uint32_t(GFXTA_SELECTMASK)) | GFXTA_DIFFUSE;
        }
    m_dirty |= kDirtyStages;
}

void cGfxDevice::RestoreArguments(const uint32_t saved[8][4]) {
    for (int stage = 0; stage < 8; ++stage)
        for (int a = 0; a < 4; ++a)
            m_stageStates[stage][kArgumentStates[a]] = saved[stage][a];
    m_dirty |= kDirtyStages;
}

bool cGfxDevice::BeginFactorAsColour(uint32_t saved[8][4]) {
    GfxVertexLayout layout;
    if (!CurrentLayout(layout) || layout.diffuse >= 0 || !FactorAsVertexColour())
        return false;
    FactorArgumentsToDiffuse(saved);
    m_colourWithoutArray = m_renderStates[GFXRS_TEXTUREFACTOR];
    m_dirty |= kDirtyVertex;
    return true;
}

void cGfxDevice::EndFactorAsColour(const uint32_t saved[8][4]) {
    RestoreArguments(saved);
    m_colourWithoutArray = 0xFFFFFFFFu;
    m_dirty |= kDirtyVertex;
}

bool cGfxDevice::TryBatch(uint32_t type, int32_t baseVertex, uint32_t start, uint32_t count, bool indexed) {
    const float* w = m_world.m;
    if (type != GFXPT_TRIANGLELIST || count < 3 || w[3] != 0.0f || w[7] != 0.0f || w[11] != 0.0f || w[15] != 1.0f)
        return false;
    GfxVertexLayout layout;
    if (!CurrentLayout(layout) || layout.position < 0 || layout.positionSize != 3)
        return false;
    // The vertices the draw reads: lo .. hi of the stream (after the base vertex).
    const uint8_t* indexData = indexed ? m_indices->Data() : nullptr;
    const uint32_t indexSize = indexed ? m_indices->GetIndexSize() : 0;
    int64_t lo = start, hi = static_cast<int64_t>(start) + count - 1;
    if (indexed) {
        uint32_t a = 0, b = 0;
        if (indexSize == 2)
            IndexRange<2>(indexData, start, count, a, b);
        else
            IndexRange<4>(indexData, start, count, a, b);
        lo = int64_t(baseVertex) + a;
        hi = int64_t(baseVertex) + b;
    }
    const uint32_t vertices = static_cast<uint32_t>(hi - lo + 1);
    if (vertices > kMaxDrawVertices)
        return false;
    float normalMatrix[9] = {};
    if (layout.normal >= 0 && !NormalMatrix(w, normalMatrix))
        return false;

    // Draws tinted by the texture factor alone carry it in their vertices'
    // colour, so that differently tinted draws of one texture still make
    // one GL draw (a colour put in where the format has none).
    const bool factorInColour = !layout.diffuseIsFloat && FactorAsVertexColour();
    const bool insertColour = factorInColour && layout.diffuse < 0;
    const uint32_t batchFvf = factorInColour ? (m_fvf | GFXFVF_DIFFUSE) : m_fvf;
    const uint32_t sourceStride = m_streamStride;
    const uint32_t stride = sourceStride + (insertColour ? 4u : 0u);
    const int colourAt = !factorInColour ? -1 : insertColour ? GfxLayoutFromFvf(batchFvf).diffuse : layout.diffuse;
    if (factorInColour && (colourAt < 0 || static_cast<uint32_t>(colourAt) + 4 > stride))
        return false;
    const uint32_t factor = m_renderStates[GFXRS_TEXTUREFACTOR];

    const uint8_t* source = m_stream->Data() + m_streamOffset + static_cast<size_t>(lo) * sourceStride;
    auto fits = [&](const Batch& b) {
        return b.fvf == batchFvf && b.declaration == m_declaration && b.stride == stride &&
               b.factorInColour == factorInColour && b.vertexCount + vertices <= kMaxBatchVertices;
    };
    Batch* target = &m_batch;
    if (m_batch.draws != 0) {
        if (m_batchStale && IsDrawState(m_batch.state, m_batch.factorInColour))
            m_batchStale = false;
        if (m_batchStale || !fits(m_batch)) {
            target = nullptr;
            if (m_batchStale && m_earlier.draws != 0 && fits(m_earlier) &&
                IsDrawState(m_earlier.state, m_earlier.factorInColour)) {
                // The draw's pixels, and those the open batch may cover (what it
                // gathered since last asked: its vertices are in world space).
                float bounds[4], viewProjection[16], worldViewProjection[16];
                MultiplyMatrices(m_view.m, m_projection.m, viewProjection);
                MultiplyMatrices(w, viewProjection, worldViewProjection);
                EmptyBounds(bounds);
                ExtendBounds(worldViewProjection, m_viewport, source, vertices, sourceStride, layout.position, bounds);
                Batch& open = m_batch;
                if (open.boundedVertices < open.vertexCount) {
                    MultiplyMatrices(open.state.view.m, open.state.projection.m, viewProjection);
                    ExtendBounds(viewProjection, open.state.viewport,
                                 open.vertices.data() + static_cast<size_t>(open.boundedVertices) * open.stride,
                                 open.vertexCount - open.boundedVertices, open.stride, open.positionAt,
                                 open.bounds);
                    open.boundedVertices = open.vertexCount;
                }
                if (!BoundsMeet(bounds, open.bounds))
                    target = &m_earlier;
            }
            if (!target) {
                // A new batch: the open one becomes the earlier, and the earlier is drawn.
                FlushBatch(m_earlier);
                std::swap(m_earlier, m_batch);
                target = &m_batch;
            }
        }
    }
    Batch& batch = *target;
    if (batch.draws == 0) {
        batch.fvf = batchFvf;
        batch.declaration = m_declaration;
        batch.stride = stride;
        batch.factorInColour = factorInColour;
        batch.positionAt = layout.position;
        SaveDrawState(batch.state);
        m_batchStale = false;
        EmptyBounds(batch.bounds);
        batch.boundedVertices = 0;
    }
    const uint32_t first = batch.vertexCount;
    const size_t at = batch.vertices.size();
    batch.vertices.resize(at + static_cast<size_t>(vertices) * stride);
    uint8_t* out = batch.vertices.data() + at;
    // A position (with a normal or not) and one set of texture coordinates,
    // tinted by the factor: the most of a busy frame's vertices.
    const bool plainColoured =
        insertColour && layout.position == 0 && sourceStride == static_cast<uint32_t>(colourAt) + 8;
    if (factorInColour)
        batch.coloursOpaque = batch.coloursOpaque && (factor >> 24) == 0xFF;
    if (plainColoured && colourAt == 12 && layout.normal < 0)
        GatherColoured<12, 8, false>(out, source, vertices, w, normalMatrix, factor);
    else if (plainColoured && colourAt == 24 && layout.normal == 12)
        GatherColoured<24, 8, true>(out, source, vertices, w, normalMatrix, factor);
    else
        GatherAnyFormat(out, source, vertices, layout, w, normalMatrix, insertColour, factorInColour, colourAt, factor,
                        sourceStride, stride, batch.coloursOpaque);
    const size_t indexAt = batch.indices.size();
    batch.indices.resize(indexAt + count);
    uint32_t* indices = batch.indices.data() + indexAt;
    if (!indexed) {
        for (uint32_t i = 0; i < count; ++i)
            indices[i] = first + static_cast<uint32_t>(int64_t(start) + i - lo);
    } else if (indexSize == 2) {
        RebaseIndices<2>(indexData, start, count, lo - baseVertex, first, indices);
    } else {
        RebaseIndices<4>(indexData, start, count, lo - baseVertex, first, indices);
    }
    batch.vertexCount += vertices;
    ++batch.draws;
    return true;
}

void cGfxDevice::FlushBatch(Batch& batch) {
    if (batch.draws == 0)
        return;
    GfxDeviceGl& gl = *m_gl;
    // The state the batch was gathered under, when the device's may differ.
    const bool swapState = &batch != &m_batch || m_batchStale;
    if (swapState) {
        SwapDrawState(batch.state);
        m_dirty |= kDirtyDrawState;
    }
    m_drawingBatch = &batch;
    // The draw's own state, but for its world matrix: the vertices are there already.
    const GfxMatrix world = m_world;
    const uint32_t fvf = m_fvf;
    const std::shared_ptr<cGfxVertexDeclaration> declaration = m_declaration;
    m_world = GfxMatrix();
    m_fvf = batch.fvf;
    m_declaration = batch.declaration;
    m_dirty |= kDirtyTransform | kDirtyVertex;
    // A batch carrying the texture factor in its colours has its stages read that colour.
    uint32_t factorArguments[8][4] = {};
    if (batch.factorInColour)
        FactorArgumentsToDiffuse(factorArguments);
    // Drawn from the batch's own memory: GL reads client arrays during the
    // call, so a software driver takes the vertices where they are instead
    // of copying them into a fresh buffer object for every batch.
    ++m_stats.batchUploads;
    m_stats.batchBytes += batch.vertices.size();
    if (PrepareDraw(batch.fvf, true) == GFX_OK) {
        gl.BindElementBuffer(0);
        ++m_stats.batchUploads;
        m_stats.batchBytes += batch.indices.size() * sizeof(uint32_t);
        glDrawRangeElements(GL_TRIANGLES, 0, batch.vertexCount - 1, static_cast<GLsizei>(batch.indices.size()),
                            GL_UNSIGNED_INT, batch.indices.data());
        ++m_stats.glDraws;
    }
    m_world = world;
    m_fvf = fvf;
    m_declaration = declaration;
    m_dirty |= kDirtyTransform | kDirtyVertex;
    if (batch.factorInColour)
        RestoreArguments(factorArguments);
    m_drawingBatch = nullptr;
    if (swapState) {
        SwapDrawState(batch.state);
        m_dirty |= kDirtyDrawState;
    }
    if (&batch == &m_batch)
        m_batchStale = false;
    batch.vertices.clear();
    batch.indices.clear();
    batch.vertexCount = 0;
    batch.draws = 0;
    batch.coloursOpaque = true;
    batch.factorInColour = false;
    batch.declaration.reset();
    // The batch holds on to no texture or declaration once drawn.
    for (std::shared_ptr<cGfxTexture>& texture : batch.state.textures)
        texture.reset();
    batch.state.declaration.reset();
}
