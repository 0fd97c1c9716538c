/*
 * Turns 4x4 blocks of DXT data into 32-bit pixels and packs such pixels into DXT3 blocks. Decoding
 * builds a four-entry palette from two 565 end points, looks up each pixel's 2-bit index, and for
 * DXT3 and DXT5 then overwrites the alpha from the block's first eight bytes. Encoding measures
 * its error with the same palette function, so it picks indices against the colours the decoder
 * will produce. The image functions walk the blocks row by row and handle sides that are not
 * multiples of four; on failure they clear the output and return false.
 */
#include "engine/image/DxtCodec.h"

#include <algorithm>
#include <cmath>

namespace {

// Copies each channel's top bits into the freed low bits, so 0 stays 0 and the largest value
// becomes 255; a 5-bit 16 becomes 128 + 4 = 132.
uint32_t Expand565(uint16_t c) {
    const uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

// Blends the three colour bytes separately, rounding down; wa and wb must add up to div so that no
// channel spills into the next. The top byte stays 0 for the caller to fill. 255 and 0 with
// weights 2 and 1 and div 3 give 170.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= ((ca * wa + cb * wb) / div) << shift;
    }
    return out;
}

uint64_t ReadLE64(const uint8_t* p) {
    return static_cast<uint64_t>(ReadLE32(p)) | (static_cast<uint64_t>(ReadLE32(p + 4)) << 32);
}

void WriteLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void WriteLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Clamps first because the least-squares refit can land outside 0..255, then rounds to the nearest
// step: 128 in red gives (3968 + 127) / 255 = 16.
uint16_t To565(int r, int g, int b) {
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | ((b * 31 + 127) / 255));
}

} // namespace

void DxtBlockPalette(uint16_t c0, uint16_t c1, bool threeColour, uint32_t palette[4]) {
    const uint32_t a = Expand565(c0), b = Expand565(c1);
    palette[0] = 0xFF000000u | a;
    palette[1] = 0xFF000000u | b;
    if (c0 > c1 || !threeColour) {
        palette[2] = 0xFF000000u | Mix(a, b, 2, 1, 3);
        palette[3] = 0xFF000000u | Mix(a, b, 1, 2, 3);
    } else {
        palette[2] = 0xFF000000u | Mix(a, b, 1, 1, 2);
        palette[3] = 0;
    }
}

void DxtExplicitAlpha(uint64_t bits, uint8_t alpha[16]) {
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<uint8_t>(((bits >> (4 * i)) & 0xF) * 17);
}

// The order of the end points picks the table: a0 > a1 gives six values between them, otherwise
// four values plus fixed 0 and 255. With 255 and 0 the first value between is (6 * 255 + 3) / 7 =
// 219.
void DxtInterpolatedAlpha(uint8_t a0, uint8_t a1, uint64_t indices, uint8_t alpha[16]) {
    uint8_t values[8];
    values[0] = a0;
    values[1] = a1;
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            values[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1 + 3) / 7);
    } else {
        for (int i = 1; i < 5; ++i)
            values[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1 + 2) / 5);
        values[6] = 0;
        values[7] = 255;
    }
    for (int i = 0; i < 16; ++i)
        alpha[i] = values[(indices >> (3 * i)) & 7];
}

void DecodeDxtBlock(int format, const uint8_t* block, uint32_t argb[16]) {
    const uint8_t* colour = format == kPixelDXT1 ? block : block + 8;
    uint32_t palette[4];
    DxtBlockPalette(ReadLE16(colour), ReadLE16(colour + 2), format == kPixelDXT1, palette);
    const uint32_t indices = ReadLE32(colour + 4);
    for (int i = 0; i < 16; ++i)
        argb[i] = palette[(indices >> (2 * i)) & 3];
    if (format == kPixelDXT1)
        return;
    uint8_t alpha[16];
    // For DXT5 the shift by 16 drops the two end point bytes and leaves the 48 index bits at the
    // bottom.
    if (format == kPixelDXT3)
        DxtExplicitAlpha(ReadLE64(block), alpha);
    else
        DxtInterpolatedAlpha(block[0], block[1], ReadLE64(block) >> 16, alpha);
    for (int i = 0; i < 16; ++i)
        argb[i] = (argb[i] & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha[i]) << 24);
}

bool DecodeDxtImage(const cImage& source, cImage& out) {
    if (!IsBlockPixelFormat(source.format)) {
        out.Clear();
        return false;
    }
    const uint32_t blockBytes = PixelFormatBlockBytes(source.format);
    const uint32_t blocksX = (source.width + 3) / 4, blocksY = (source.height + 3) / 4;
    // The source's pitch and byte count are checked before any block is read. out must be a
    // different image from source, since Allocate clears it before the blocks are decoded.
    if (source.pitch < blocksX * blockBytes ||
        source.pixels.size() < static_cast<size_t>(source.pitch) * blocksY || !out.Allocate(source.width, source.height, kPixelA8R8G8B8)) {
        out.Clear();
        return false;
    }
    uint32_t argb[16];
    for (uint32_t by = 0; by < blocksY; ++by) {
        const uint8_t* row = source.Row(by);
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            DecodeDxtBlock(source.format, row + static_cast<size_t>(bx) * blockBytes, argb);
            // Blocks on the right and bottom edges are cut to the image; at width 6 the second
            // block writes only 2 columns.
            const uint32_t w = std::min(4u, source.width - bx * 4), h = std::min(4u, source.height - by * 4);
            for (uint32_t y = 0; y < h; ++y) {
                uint8_t* dst = out.Row(by * 4 + y) + static_cast<size_t>(bx) * 16;
                for (uint32_t x = 0; x < w; ++x)
                    WriteLE32(dst + x * 4, argb[y * 4 + x]);
            }
        }
    }
    return true;
}

void EncodeDxt3Block(const uint32_t argb[16], uint8_t block[16]) {
    uint64_t alphaBits = 0;
    for (int i = 0; i < 16; ++i) {
        const uint32_t a = argb[i] >> 24;
        // Rounds to the nearest of 16 levels; alpha 128 becomes 8, which decodes as 136.
        alphaBits |= static_cast<uint64_t>((a * 15 + 127) / 255) << (4 * i);
    }
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<uint8_t>(alphaBits >> (8 * i));

    // End points: the extreme pixels along the colours' main axis (a few
    // power iterations of the covariance), then least-squares refits of the
    // two ends to the chosen indices while that lowers the error.
    int px[16][3];
    float mean[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        px[i][0] = static_cast<int>((argb[i] >> 16) & 0xFF);
        px[i][1] = static_cast<int>((argb[i] >> 8) & 0xFF);
        px[i][2] = static_cast<int>(argb[i] & 0xFF);
        for (int c = 0; c < 3; ++c)
            mean[c] += static_cast<float>(px[i][c]) / 16.0f;
    }
    // Upper half of the symmetric covariance matrix: rr, rg, rb, gg, gb, bb.
    float cov[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const float d0 = px[i][0] - mean[0], d1 = px[i][1] - mean[1], d2 = px[i][2] - mean[2];
        cov[0] += d0 * d0;
        cov[1] += d0 * d1;
        cov[2] += d0 * d2;
        cov[3] += d1 * d1;
        cov[4] += d1 * d2;
        cov[5] += d2 * d2;
    }
    float axis[3] = {1, 1, 1};
    for (int iter = 0; iter < 8; ++iter) {
        const float x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
        const float y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
        const float z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
        const float len = std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
        // A block of one colour has no covariance. The current axis is kept, which avoids a
        // division by zero, and all projections come out as zero.
        if (len < 1e-6f)
            break;
        axis[0] = x / len;
        axis[1] = y / len;
        axis[2] = z / len;
    }
    int lowest = 0, highest = 0;
    float lo = 0, hi = 0;
    for (int i = 0; i < 16; ++i) {
        const float t = (px[i][0] - mean[0]) * axis[0] + (px[i][1] - mean[1]) * axis[1] + (px[i][2] - mean[2]) * axis[2];
        if (i == 0 || t < lo) {
            lo = t;
            lowest = i;
        }
        if (i == 0 || t > hi) {
            hi = t;
            highest = i;
        }
    }

    // Indices and squared error of a pair of end points (four-colour mode).
    auto fit = [&](uint16_t c0, uint16_t c1, uint32_t& indices) {
        // Sorts only its local copies. The caller has to keep its own pair in the same order, or
        // the returned indices would refer to swapped colours.
        if (c0 < c1)
            std::swap(c0, c1);
        uint32_t palette[4];
        DxtBlockPalette(c0, c1, false, palette);
        indices = 0;
        int total = 0;
        for (int i = 0; i < 16; ++i) {
            int best = 0, bestDist = 0x7FFFFFFF;
            // Equal end points give four equal colours, so only index 0 is tried.
            for (int k = 0; k < (c0 == c1 ? 1 : 4); ++k) {
                const int dr = static_cast<int>((palette[k] >> 16) & 0xFF) - px[i][0];
                const int dg = static_cast<int>((palette[k] >> 8) & 0xFF) - px[i][1];
                const int db = static_cast<int>(palette[k] & 0xFF) - px[i][2];
                const int dist = dr * dr + dg * dg + db * db;
                if (dist < bestDist) {
                    bestDist = dist;
                    best = k;
                }
            }
            indices |= static_cast<uint32_t>(best) << (2 * i);
            total += bestDist;
        }
        return total;
    };

    uint16_t c0 = To565(px[highest][0], px[highest][1], px[highest][2]);
    uint16_t c1 = To565(px[lowest][0], px[lowest][1], px[lowest][2]);
    if (c0 < c1)
        std::swap(c0, c1);
    uint32_t indices = 0;
    int error = fit(c0, c1, indices);
    // At most two refits. Equal end points put every pixel on index 0, which leaves nothing to
    // solve for.
    for (int round = 0; round < 2 && error > 0 && c0 != c1; ++round) {
        // Weights of colour 0 for indices 0..3: 1, 0, 2/3, 1/3.
        static const float kWeight[4] = {1.0f, 0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
        float aa = 0, ab = 0, bb = 0, ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
        for (int i = 0; i < 16; ++i) {
            const float a = kWeight[(indices >> (2 * i)) & 3], b = 1.0f - a;
            aa += a * a;
            ab += a * b;
            bb += b * b;
            for (int c = 0; c < 3; ++c) {
                ax[c] += a * static_cast<float>(px[i][c]);
                bx[c] += b * static_cast<float>(px[i][c]);
            }
        }
        // Zero when all pixels use the same index, for example aa = 16 with ab = bb = 0; the two
        // ends cannot then be solved for separately.
        const float det = aa * bb - ab * ab;
        if (std::fabs(det) < 1e-6f)
            break;
        int e0[3], e1[3];
        for (int c = 0; c < 3; ++c) {
            e0[c] = static_cast<int>(std::lround((ax[c] * bb - bx[c] * ab) / det));
            e1[c] = static_cast<int>(std::lround((bx[c] * aa - ax[c] * ab) / det));
        }
        uint16_t n0 = To565(e0[0], e0[1], e0[2]), n1 = To565(e1[0], e1[1], e1[2]);
        if (n0 < n1)
            std::swap(n0, n1);
        uint32_t newIndices = 0;
        const int newError = fit(n0, n1, newIndices);
        // A refit is kept only if it is strictly better after rounding to 565; otherwise the
        // previous pair and its indices stay together.
        if (newError >= error)
            break;
        c0 = n0;
        c1 = n1;
        indices = newIndices;
        error = newError;
    }
    WriteLE16(block + 8, c0);
    WriteLE16(block + 10, c1);
    WriteLE32(block + 12, c0 == c1 ? 0 : indices);
}

bool EncodeDxt3Image(const cImage& source, cImage& out) {
    if (source.format != kPixelA8R8G8B8 || source.IsEmpty() || !out.Allocate(source.width, source.height, kPixelDXT3)) {
        out.Clear();
        return false;
    }
    const uint32_t blocksX = (source.width + 3) / 4, blocksY = (source.height + 3) / 4;
    uint32_t argb[16];
    for (uint32_t by = 0; by < blocksY; ++by) {
        uint8_t* dst = out.Row(by);
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            for (uint32_t y = 0; y < 4; ++y) {
                // Clamping repeats the edge: at width 5 the second block reads column 4 four
                // times, so the padding adds no new colours to the end point search.
                const uint32_t sy = std::min(by * 4 + y, source.height - 1);
                for (uint32_t x = 0; x < 4; ++x) {
                    const uint32_t sx = std::min(bx * 4 + x, source.width - 1);
                    argb[y * 4 + x] = ReadLE32(source.Row(sy) + static_cast<size_t>(sx) * 4);
                }
            }
            EncodeDxt3Block(argb, dst + static_cast<size_t>(bx) * 16);
        }
    }
    return true;
}
