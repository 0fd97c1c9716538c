/*
 * Turns planar YUV frames into 32-bit pixels, alpha in the top byte, then red, green and blue,
 * using integer tables built once. ConvertYuvFrame picks a row converter by mode. Alpha-only rows
 * replace just the alpha and colour rows can keep it, so two pictures can fill one target in
 * either order.
 */
#include "engine/movie/MovieColor.h"

#include <algorithm>

namespace {

cYuvTables BuildYuvTables() {
    cYuvTables t{};
    for (int i = 0; i < 256; ++i) {
        // Right shifts of negative numbers are arithmetic (C++20). The luma
        // term rounds (+128), so that studio white (235) reaches 255.
        t.y[i] = static_cast<int16_t>((298 * i - 4768 + 128) >> 8);
        // Each chroma offset is 128 times its factor, so neutral chroma (128) adds nothing: 409 *
        // 128 = 52352. The shift removes the factors' scale of 256.
        t.rv[i] = static_cast<int16_t>((409 * i - 52352) >> 8);
        t.gu[i] = static_cast<int16_t>((100 * i - 12800) >> 8);
        t.gv[i] = static_cast<int16_t>((208 * i - 26624) >> 8);
        t.bu[i] = static_cast<int16_t>((516 * i - 66048) >> 8);
        // Luma 16 to 235 spreads over alpha 0 to 255: 126 gives 255 * 110 / 219 = 128.
        t.alpha[i] = static_cast<uint8_t>(std::clamp(255 * (i - 16) / 219, 0, 255));
    }
    // The index is the bit pattern of a signed 16-bit sum: entry 65535 means -1 and holds 0, entry
    // 300 holds 255.
    for (int i = 0; i < 65536; ++i) {
        const int sum = static_cast<int16_t>(static_cast<uint16_t>(i));
        t.clamp[i] = static_cast<uint8_t>(std::clamp(sum, 0, 255));
    }
    return t;
}

// log2 of the luma-to-chroma ratio, or -1 when it is not 1, 2 or 4.
int SubsampleShift(uint32_t luma, uint32_t chroma) {
    if (chroma == 0 || luma < chroma)
        return -1;
    // Rounds up because odd sizes do: luma 5 over chroma 3 gives 2. A ratio of 3 takes shift 2, as
    // with luma 5 over chroma 2, where columns 0 to 4 map to 0 and 1.
    const uint32_t ratio = (luma + chroma - 1) / chroma;
    return ratio == 1 ? 0 : ratio == 2 ? 1 : ratio <= 4 ? 2 : -1;
}

void ConvertColourRow(const cYuvTables& t, const uint8_t* y, const uint8_t* u, const uint8_t* v, int xShift,
                      uint32_t* out, uint32_t width, bool keepAlpha) {
    for (uint32_t x = 0; x < width; ++x) {
        const int luma = t.y[y[x]];
        const uint32_t cu = u[x >> xShift];
        const uint32_t cv = v[x >> xShift];
        const uint32_t r = t.Clamp(luma + t.rv[cv]);
        const uint32_t g = t.Clamp(luma - t.gv[cv] - t.gu[cu]);
        const uint32_t b = t.Clamp(luma + t.bu[cu]);
        const uint32_t alpha = keepAlpha ? (out[x] & 0xFF000000u) : 0xFF000000u;
        out[x] = alpha | (r << 16) | (g << 8) | b;
    }
}

void ConvertAlphaRow(const cYuvTables& t, const uint8_t* y, uint32_t* out, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x)
        out[x] = (out[x] & 0x00FFFFFFu) | (static_cast<uint32_t>(t.alpha[y[x]]) << 24);
}

} // namespace

const cYuvTables& cYuvTables::Get() {
    static const cYuvTables tables = BuildYuvTables();
    return tables;
}

bool ConvertYuvFrame(const cYuvPicture& picture, const cFrameTarget::Bits& out, eFrameMode mode) {
    const cYuvPlane& luma = picture.planes[0];
    const cYuvPlane& cb = picture.planes[1];
    const cYuvPlane& cr = picture.planes[2];
    if (!luma.data || !out.bits)
        return false;
    const uint32_t width = std::min(luma.width, out.width);
    const uint32_t height = std::min(luma.height, out.height);
    const cYuvTables& t = cYuvTables::Get();
    // Needs luma only, so this mode returns before the chroma planes are checked.
    if (mode == eFrameMode::kAlphaOnly) {
        for (uint32_t row = 0; row < height; ++row)
            ConvertAlphaRow(t, luma.data + static_cast<ptrdiff_t>(row) * luma.stride,
                            reinterpret_cast<uint32_t*>(out.bits + static_cast<ptrdiff_t>(row) * out.pitch), width);
        return true;
    }
    const int xShift = SubsampleShift(luma.width, cb.width);
    const int yShift = SubsampleShift(luma.height, cb.height);
    // Both chroma planes share one pair of shifts, so their sizes must match; a refusal here
    // leaves the target unwritten.
    if (!cb.data || !cr.data || xShift < 0 || yShift < 0 || cr.width != cb.width || cr.height != cb.height)
        return false;
    const bool keepAlpha = mode == eFrameMode::kColourKeepAlpha;
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t chromaRow = std::min(row >> yShift, cb.height - 1);
        ConvertColourRow(t, luma.data + static_cast<ptrdiff_t>(row) * luma.stride,
                         cb.data + static_cast<ptrdiff_t>(chromaRow) * cb.stride,
                         cr.data + static_cast<ptrdiff_t>(chromaRow) * cr.stride, xShift,
                         reinterpret_cast<uint32_t*>(out.bits + static_cast<ptrdiff_t>(row) * out.pitch), width,
                         keepAlpha);
    }
    return true;
}
