// Recording a draw as a bare GL program would make it (GfxFrameRecord.h):
// the device's own matrices, lights and stage state applied on the processor.
#include "platform/gfx/GfxFrameRecord.h"

#include <cmath>

#include "platform/gfx/GfxGlState.h"

namespace {

// Defaults to opaque white, which is what a vertex without a diffuse element keeps. Must stay four
// floats in r, g, b, a order, because float vertex colours are copied straight over it.
struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

Colour FromArgb(uint32_t argb) {
    float c[4];
    GfxArgbToFloats(argb, c);
    return {c[0], c[1], c[2], c[3]};
}

uint32_t ToArgb(const Colour& c) {
    // Clamps before scaling, so lit sums above 1 saturate instead of spilling into the
    // neighbouring channel; 0.5 becomes 127.5 and rounds to 128.
    auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
    };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

Colour FromValue(const GfxColorValue& v) { return {v.r, v.g, v.b, v.a}; }

// Multiplies a row vector by a matrix whose translation sits in m[12] to m[14]. A missing z counts
// as 0 and a missing w as 1, so short positions still get translated.
void Transform(const float* p, int size, const float* m, float out[4]) {
    const float x = p[0], y = p[1], z = size > 2 ? p[2] : 0.0f, w = size > 3 ? p[3] : 1.0f;
    for (int c = 0; c < 4; ++c)
        out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
}

// The triangle-list indices of a draw's primitives (into the draw's own vertex numbers).
void TriangleOrder(uint32_t type, uint32_t count, std::vector<uint32_t>& out) {
    out.clear();
    // Leftover vertices that do not complete a triangle are dropped. A type matched by no branch
    // leaves the list empty, which RecordDraw counts as skipped.
    if (type == GFXPT_TRIANGLELIST) {
        for (uint32_t i = 0; i + 2 < count; i += 3)
            out.insert(out.end(), {i, i + 1, i + 2});
    } else if (type == GFXPT_TRIANGLESTRIP) {
        // Odd triangles swap their first two corners to keep the winding the same along the strip:
        // four vertices give 0,1,2 and 2,1,3.
        for (uint32_t i = 0; i + 2 < count; ++i)
            out.insert(out.end(), (i % 2) ? std::initializer_list<uint32_t>{i + 1, i, i + 2}
                                           : std::initializer_list<uint32_t>{i, i + 1, i + 2});
    } else if (type == GFXPT_TRIANGLEFAN) {
        for (uint32_t i = 1; i + 1 < count; ++i)
            out.insert(out.end(), {0u, i, i + 1});
    }
}

} // namespace

// Clears go into the same list as draws, so their place in the frame is kept. The entry has no
// vertices, and its bounds cover the whole screen so that it overlaps everything.
void cGfxDevice::RecordClear(uint32_t flags, uint32_t argb, float z) {
    GfxRecordedDraw d;
    d.clear = ((flags & GFXCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0u) |
              ((flags & GFXCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0u) |
              ((flags & GFXCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0u);
    d.clearArgb = argb;
    d.clearDepth = z;
    d.target = m_target ? 1 : 0;
    d.firstVertex = static_cast<uint32_t>(m_record->vertices.size());
    d.bounds[0] = d.bounds[1] = -1.0f;
    d.bounds[2] = d.bounds[3] = 1.0f;
    m_record->draws.push_back(d);
}

// Flattens a draw into an unindexed triangle list: state is worked out first, then vertices are
// appended, and the draw is pushed last. count is a number of vertices or indices, not primitives.
// Needs m_record and m_stream set, and m_indices too when indexed. A skipped draw changes nothing
// in the record but the counter.
void cGfxDevice::RecordDraw(uint32_t type, int32_t baseVertex, uint32_t start, uint32_t count, bool indexed) {
    GfxFrameRecord& rec = *m_record;
    GfxVertexLayout layout;
    std::vector<uint32_t> order;
    TriangleOrder(type, count, order);
    if (!CurrentLayout(layout) || layout.position < 0 || order.empty()) {
        ++rec.skipped;
        return;
    }
    GfxRecordedDraw d;
    const uint32_t* rs = m_renderStates;
    if (m_target) {
        ++rec.targetDraws;
        d.target = 1;
    }
    // Clip space as the device's projection gives it (half pixel and rows top first).
    float adjust[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Half a pixel is 1 / width in normalised coordinates, which span 2 units: 0.00125 at 800
    // pixels. Being in the translation row it is multiplied by w, so it stays constant after the
    // perspective divide.
    adjust[12] = 1.0f / static_cast<float>(m_viewport.width);
    adjust[13] = 1.0f / static_cast<float>(m_viewport.height);
    float wv[16], wvp[16], clip[16];
    GfxMultiply(m_world.m, m_view.m, wv);
    GfxMultiply(wv, m_projection.m, wvp);
    GfxMultiply(wvp, adjust, clip);

    const uint32_t* ts = m_stageStates[0];
    const uint32_t colourOp = ts[GFXTSS_COLOROP];
    const uint32_t alphaOp = ts[GFXTSS_ALPHAOP];
    auto argIs = [](uint32_t arg, uint32_t what) { return (arg & GFXTA_SELECTMASK) == what; };
    // Finds the stage argument that supplies the non-texture colour. For operations other than
    // disable and the two selects, the draw stays texture times colour, and the colour is argument
    // 2 unless that is the texture, in which case it is argument 1.
    uint32_t colourArg = ts[GFXTSS_COLORARG2];
    if (colourOp == GFXTOP_DISABLE) {
        d.colourSource = 2;
        colourArg = GFXTA_DIFFUSE;
    } else if (colourOp == GFXTOP_SELECTARG1 || colourOp == GFXTOP_SELECTARG2) {
        const uint32_t arg = ts[colourOp == GFXTOP_SELECTARG1 ? GFXTSS_COLORARG1 : GFXTSS_COLORARG2];
        d.colourSource = argIs(arg, GFXTA_TEXTURE) ? 1 : 2;
        colourArg = arg;
    } else if (argIs(colourArg, GFXTA_TEXTURE)) {
        colourArg = ts[GFXTSS_COLORARG1];
    }
    const bool textured = d.colourSource != 2 && m_textures[0];
    if (d.colourSource != 2 && !m_textures[0])
        d.colourSource = 2; // an empty stage samples white
    const bool tfactorColour = argIs(colourArg, GFXTA_TFACTOR);
    // When alpha comes from the texture alone, the vertex alpha is set to 1 further down, so
    // multiplying by it leaves the texture's alpha unchanged.
    const bool textureAlphaOnly = alphaOp == GFXTOP_SELECTARG1 && argIs(ts[GFXTSS_ALPHAARG1], GFXTA_TEXTURE);

    if (textured) {
        cGfxTexture& t = *m_textures[0];
        // Looked up by GL name, so draws that share a texture share one copy of its pixels.
        auto found = rec.textureIndex.find(t.m_glName);
        if (found == rec.textureIndex.end()) {
            GfxRecordedTexture pixels;
            pixels.width = t.GetWidth();
            pixels.height = t.GetHeight();
            pixels.pixels.resize(static_cast<size_t>(pixels.width) * pixels.height);
            // Unit 0 must be active first: the upload and the bind below act on the active unit,
            // and it is unit 0's cache entry that gets invalidated afterwards.
            m_gl->ActiveUnit(0);
            // A draw may be recorded before it is sent (batched): the pixels go up first.
            gfxgl::EnsureTexture(*m_gl, t, t.m_glName, t.m_uploadedVersion, t.m_glBytes, m_stats);
            glBindTexture(GL_TEXTURE_2D, t.m_glName);
            // BGRA with the reversed packed type gives 0xAARRGGBB words, the layout the record
            // promises.
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.pixels.data());
            m_gl->units[0].texture = ~0u; // unit 0's binding changed behind the cache
            m_dirty |= gfxgl::kDirtyStages;
            rec.textures.push_back(std::move(pixels));
            // The size is read after the push, so it is index + 1: the first texture gets 1 and 0
            // stays free to mean none.
            found = rec.textureIndex.emplace(t.m_glName, static_cast<uint32_t>(rec.textures.size())).first;
        }
        d.texture = found->second;
        const uint32_t* ss = m_samplerStates[0];
        d.linearFilter = ss[GFXSAMP_MINFILTER] >= GFXTEXF_LINEAR || ss[GFXSAMP_MAGFILTER] >= GFXTEXF_LINEAR;
        d.wrapS = static_cast<uint32_t>(GlAddress(ss[GFXSAMP_ADDRESSU]));
        d.wrapT = static_cast<uint32_t>(GlAddress(ss[GFXSAMP_ADDRESSV]));
    }
    if (rs[GFXRS_ALPHABLENDENABLE]) {
        uint32_t src = rs[GFXRS_SRCBLEND], dst = rs[GFXRS_DESTBLEND];
        // The BOTH modes set the pair from the source factor alone and override the destination.
        // They are expanded before the alpha factors are chosen, since those fall back on the
        // colour factors.
        if (src == GFXBLEND_BOTHSRCALPHA) { src = GFXBLEND_SRCALPHA; dst = GFXBLEND_INVSRCALPHA; }
        if (src == GFXBLEND_BOTHINVSRCALPHA) { src = GFXBLEND_INVSRCALPHA; dst = GFXBLEND_SRCALPHA; }
        const bool separate = rs[GFXRS_SEPARATEALPHABLENDENABLE] != 0;
        d.blend = 1;
        d.blendSrc = GlBlend(src);
        d.blendDst = GlBlend(dst);
        d.blendSrcAlpha = separate ? GlBlend(rs[GFXRS_SRCBLENDALPHA]) : d.blendSrc;
        d.blendDstAlpha = separate ? GlBlend(rs[GFXRS_DESTBLENDALPHA]) : d.blendDst;
    }
    if (rs[GFXRS_ALPHATESTENABLE]) {
        d.alphaTest = GlCompare(rs[GFXRS_ALPHAFUNC]);
        // Just the low byte counts, scaled to GL's 0 to 1 range: 128 becomes about 0.502.
        d.alphaRef = static_cast<float>(rs[GFXRS_ALPHAREF] & 0xFF) / 255.0f;
    }
    d.depthTest = rs[GFXRS_ZENABLE] != 0;
    d.depthWrite = rs[GFXRS_ZWRITEENABLE] != 0;
    d.depthFunc = GlCompare(rs[GFXRS_ZFUNC]);
    const uint32_t cull = rs[GFXRS_CULLMODE];
    // The y flip in the clip matrix reverses winding, so triangles that were clockwise become
    // counterclockwise, GL's default front face. Culling the counterclockwise ones therefore means
    // culling GL's back faces.
    d.cullFace = cull == GFXCULL_CCW ? GL_BACK : cull == GFXCULL_CW ? GL_FRONT : 0;
    if (rs[GFXRS_SCISSORTESTENABLE]) {
        d.scissor[0] = m_scissor.left;
        d.scissor[1] = m_scissor.top;
        // The rectangle holds edges, the record a size: left 10 and right 110 give a width of 100.
        d.scissor[2] = m_scissor.right - m_scissor.left;
        d.scissor[3] = m_scissor.bottom - m_scissor.top;
    }

    // Lighting as fixed function gives it, lights in world space, normals
    // turned by the world matrix.
    const bool lighting = rs[GFXRS_LIGHTING] != 0;
    // Vertex colour can stand in for a material colour if the state allows it and the layout has a
    // diffuse element; otherwise the material is used.
    const bool vertexColour = rs[GFXRS_COLORVERTEX] && layout.diffuse >= 0;
    const bool diffuseFromVertex = vertexColour && rs[GFXRS_DIFFUSEMATERIALSOURCE] == GFXMCS_COLOR1;
    const bool ambientFromVertex = vertexColour && rs[GFXRS_AMBIENTMATERIALSOURCE] == GFXMCS_COLOR1;
    const Colour sceneAmbient = FromArgb(rs[GFXRS_AMBIENT]);
    const Colour tfactor = FromArgb(rs[GFXRS_TEXTUREFACTOR]);
    const uint32_t tci = ts[GFXTSS_TEXCOORDINDEX];
    const uint32_t set = tci & 0xFFFFu;
    // The low 16 bits pick the coordinate set and the high bits ask for generated coordinates,
    // which are not worked out here: u and v then stay 0. The range test must come before the
    // array is indexed.
    const bool hasUv = (tci & 0xFFFF0000u) == 0 && set < 8 && layout.tex[set] >= 0;
    const bool textureMatrix = (ts[GFXTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != 0;
    const float* tm = m_textureMatrices[0].m;

    const uint8_t* base = m_stream->Data() + m_streamOffset;
    const uint8_t* indexData = indexed ? m_indices->Data() : nullptr;
    const uint32_t indexSize = indexed ? m_indices->GetIndexSize() : 0;
    d.firstVertex = static_cast<uint32_t>(rec.vertices.size());
    // Starts inside out, so the first vertex in front of the eye sets both the minimum and the
    // maximum.
    d.bounds[0] = d.bounds[1] = 1e30f;
    d.bounds[2] = d.bounds[3] = -1e30f;
    // Shared corners are written out again for every triangle that uses them: a strip of four
    // vertices adds six to the record.
    for (uint32_t n : order) {
        uint32_t vertex = start + n;
        if (indexed) {
            // For an indexed draw start counts indices, not vertices, and the vertex number comes
            // from the index read here.
            const uint8_t* at = indexData + static_cast<size_t>(start + n) * indexSize;
            uint32_t index = 0;
            if (indexSize == 2) {
                uint16_t i16;
                std::memcpy(&i16, at, 2);
                index = i16;
            } else {
                std::memcpy(&index, at, 4);
            }
            // The base may be negative, so the sum is made in signed 64 bits: base -4 with index
            // 10 gives vertex 6.
            vertex = static_cast<uint32_t>(static_cast<int64_t>(baseVertex) + index);
        }
        const uint8_t* v = base + static_cast<size_t>(vertex) * m_streamStride;
        float p[4] = {0, 0, 0, 1};
        std::memcpy(p, v + layout.position, sizeof(float) * static_cast<size_t>(layout.positionSize));
        GfxRecordedVertex out{};
        float c[4];
        Transform(p, layout.positionSize, clip, c);
        out.x = c[0];
        out.y = c[1];
        out.z = c[2];
        out.w = c[3];
        Colour colour;
        if (layout.diffuse >= 0) {
            if (layout.diffuseIsFloat) {
                // Relies on Colour being exactly four floats.
                std::memcpy(&colour, v + layout.diffuse, sizeof(colour));
            } else {
                uint32_t argb;
                std::memcpy(&argb, v + layout.diffuse, 4);
                colour = FromArgb(argb);
            }
        }
        // Sums emissive, scene ambient and the enabled lights. With lighting off the vertex
        // colour, or white, passes through as it is.
        if (lighting) {
            const Colour md = diffuseFromVertex ? colour : FromValue(m_material.diffuse);
            const Colour ma = ambientFromVertex ? colour : FromValue(m_material.ambient);
            Colour lit = FromValue(m_material.emissive);
            lit.r += sceneAmbient.r * ma.r;
            lit.g += sceneAmbient.g * ma.g;
            lit.b += sceneAmbient.b * ma.b;
            float normal[3] = {0, 0, 0};
            // Without a normal the vector stays zero, so every light's diffuse term is 0 and just
            // the ambient terms remain.
            if (layout.normal >= 0) {
                float nIn[3];
                std::memcpy(nIn, v + layout.normal, sizeof(nIn));
                // Uses the upper 3x3 of the world matrix, leaving out translation. The result is
                // normalised again because the matrix may scale, and a zero vector is left alone
                // to avoid dividing by 0.
                for (int k = 0; k < 3; ++k)
                    normal[k] = nIn[0] * m_world.m[k] + nIn[1] * m_world.m[4 + k] + nIn[2] * m_world.m[8 + k];
                const float len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
                if (len > 0.0f)
                    for (float& x : normal)
                        x /= len;
            }
            for (int i = 0; i < 8; ++i) {
                if (!m_lightEnabled[i])
                    continue;
                const GfxLight& l = m_lights[i];
                // The direction points away from the light, hence the minus: normal (0, 1, 0)
                // under a light shining along (0, -1, 0) gives 1. Surfaces facing away are held at
                // 0 so they do not darken the sum.
                const float dot = std::fmax(0.0f, -(normal[0] * l.direction.x + normal[1] * l.direction.y +
                                                    normal[2] * l.direction.z));
                lit.r += l.ambient.r * ma.r + l.diffuse.r * md.r * dot;
                lit.g += l.ambient.g * ma.g + l.diffuse.g * md.g * dot;
                lit.b += l.ambient.b * ma.b + l.diffuse.b * md.b * dot;
            }
            // Lights do not add to alpha; it comes from the diffuse material or the vertex.
            lit.a = md.a;
            colour = lit;
        }
        // The factor replaces the whole colour, alpha included, so the alpha override must come
        // after it.
        if (tfactorColour)
            colour = tfactor;
        if (textureAlphaOnly)
            colour.a = 1.0f;
        out.argb = ToArgb(colour);
        if (hasUv && layout.texType[set] == GL_FLOAT) {
            float uv[2] = {0, 0};
            // Copies at most two floats: sets with three or four lose the rest, and a set with one
            // leaves v at 0.
            std::memcpy(uv, v + layout.tex[set], sizeof(float) * static_cast<size_t>(std::min(layout.texSize[set], 2)));
            if (textureMatrix) {
                // Treats the pair as the row vector (u, v, 1), so a 2D translation is read from
                // the third row, tm[8] and tm[9], not the fourth.
                out.u = uv[0] * tm[0] + uv[1] * tm[4] + tm[8];
                out.v = uv[0] * tm[1] + uv[1] * tm[5] + tm[9];
            } else {
                out.u = uv[0];
                out.v = uv[1];
            }
        }
        if (out.w > 0.0f) {
            const float nx = out.x / out.w, ny = out.y / out.w;
            d.bounds[0] = std::fmin(d.bounds[0], nx);
            d.bounds[1] = std::fmin(d.bounds[1], ny);
            d.bounds[2] = std::fmax(d.bounds[2], nx);
            d.bounds[3] = std::fmax(d.bounds[3], ny);
        } else { // behind the eye: the whole screen, to be safe
            // Later vertices can only widen these bounds, so a single vertex behind the eye keeps
            // the draw covering the whole screen.
            d.bounds[0] = d.bounds[1] = -1.0f;
            d.bounds[2] = d.bounds[3] = 1.0f;
        }
        rec.vertices.push_back(out);
    }
    // A draw's vertices lie next to each other in the shared array, so the first position and this
    // difference are enough to find them.
    d.vertexCount = static_cast<uint32_t>(rec.vertices.size()) - d.firstVertex;
    rec.draws.push_back(d);
}
