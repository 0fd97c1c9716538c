/*
 * Expands PVRTC blocks into plain R, G, B, A pixels. DecompressPvrtc first unpacks the blocks from
 * Morton order into a row-major grid, then builds one modulation weight per pixel of that grid,
 * and finally blends. Each block carries two colours; both are interpolated between the four
 * surrounding blocks, and the pixel's weight, in eighths, mixes the two results. Since a pixel
 * depends on neighbouring blocks, the whole grid must be unpacked before the first pixel is
 * written.
 */
#include "engine/image/Pvrtc.h"

#include <vector>

#include "engine/image/Image.h"

namespace {

struct Colour {
    int r, g, b, a; // 5-bit colour, 4-bit alpha
};

struct Block {
    int low[4];  // the colour with the short blue, taken at modulation 0 (r, g, b, a)
    int high[4]; // taken at modulation 8
    uint32_t modulation;
    bool modeBit;
};

// Repeats the top bit at the bottom so the full range is reached: 15 becomes 31 and 8 becomes 17.
int Widen4To5(int v) { return (v << 1) | (v >> 3); }

// The low half: bit 0 is the mode bit, blue is one bit short.
Colour LowColour(uint32_t word) {
    // Bit 0 belongs to the modulation mode, so it is cleared before the colour is taken apart.
    const uint32_t c = word & 0xFFFE;
    if (c & 0x8000)
        return {static_cast<int>((c >> 10) & 0x1F), static_cast<int>((c >> 5) & 0x1F),
                static_cast<int>((c & 0x1E) | ((c >> 4) & 1)), 0xF};
    // With bit 15 clear the colour is translucent: 3 bits of alpha, 4 of red, 4 of green and 3 of
    // blue. Blue 5 widens to 22. Alpha gets a zero low bit and so reaches 14 at most; 15 comes
    // from the opaque layout alone.
    const int b3 = static_cast<int>((c >> 1) & 7);
    return {Widen4To5(static_cast<int>((c >> 8) & 0xF)), Widen4To5(static_cast<int>((c >> 4) & 0xF)),
            (b3 << 2) | (b3 >> 1), static_cast<int>((c >> 11) & 0xE)};
}

// Same layouts as the low half, but no bit is lost to the mode, so blue has its full 5 or 4 bits.
Colour HighColour(uint32_t word) {
    const uint32_t c = word >> 16;
    if (c & 0x8000)
        return {static_cast<int>((c >> 10) & 0x1F), static_cast<int>((c >> 5) & 0x1F), static_cast<int>(c & 0x1F), 0xF};
    return {Widen4To5(static_cast<int>((c >> 8) & 0xF)), Widen4To5(static_cast<int>((c >> 4) & 0xF)),
            Widen4To5(static_cast<int>(c & 0xF)), static_cast<int>((c >> 11) & 0xE)};
}

// Weights are eighths of the high colour, so stored value 1 means 3/8 high and 5/8 low.
constexpr int kWeights[4] = {0, 3, 5, 8};
// In this mode values 1 and 2 both blend half and half; value 2 also makes the pixel fully
// transparent.
constexpr int kPunchWeights[4] = {0, 4, 4, 8};
// Lies above the low byte, so masking with 0xFF recovers the plain weight.
constexpr int kPunchThrough = 0x100; // flag beside a weight

// The remainder of a negative number is negative in C++, hence the second step: for -1 in 4
// blocks, -1 + 4 gives 3. Without wrap the index is clamped to the edge.
int Wrap(int v, int n, bool wrap) {
    if (wrap)
        return ((v % n) + n) % n;
    return v < 0 ? 0 : (v >= n ? n - 1 : v);
}

} // namespace

// The division rounds down and the result is raised to 2, so a width of 4 at 2 bits still has two
// blocks across.
uint32_t PvrtcBlocksAcross(uint32_t width, bool twoBit) {
    const uint32_t n = width / (twoBit ? 8 : 4);
    return n < 2 ? 2 : n;
}

uint32_t PvrtcBlocksDown(uint32_t height) {
    const uint32_t n = height / 4;
    return n < 2 ? 2 : n;
}

size_t PvrtcLevelSize(uint32_t width, uint32_t height, bool twoBit) {
    return static_cast<size_t>(PvrtcBlocksAcross(width, twoBit)) * PvrtcBlocksDown(height) * 8;
}

// In an 8x4 grid, block x 5, y 0 gives 2 from the interleaved bits, and the remaining x bit adds
// 16, so its index is 18.
uint32_t PvrtcBlockIndex(uint32_t x, uint32_t y, uint32_t blocksAcross, uint32_t blocksDown) {
    const uint32_t smaller = blocksAcross < blocksDown ? blocksAcross : blocksDown;
    uint32_t index = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < smaller; bit <<= 1, ++shift) {
        if (y & bit)
            index |= 1u << (2 * shift);
        if (x & bit)
            index |= 1u << (2 * shift + 1);
    }
    // The longer side's leftover bits count whole squares of the shorter side; in a square grid
    // nothing is left over.
    const uint32_t rest = (blocksDown < blocksAcross ? x : y) >> shift;
    return index | (rest << (2 * shift));
}

void DecompressPvrtc(const uint8_t* data, size_t size, bool twoBit, uint32_t width, uint32_t height, bool wrap,
                     uint8_t* rgba) {
    if (width == 0 || height == 0 || !rgba)
        return;
    const int blockW = twoBit ? 8 : 4, blockH = 4;
    const int blocksX = static_cast<int>(PvrtcBlocksAcross(width, twoBit));
    const int blocksY = static_cast<int>(PvrtcBlocksDown(height));

    std::vector<Block> blocks(static_cast<size_t>(blocksX) * blocksY);
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const size_t offset = static_cast<size_t>(PvrtcBlockIndex(bx, by, blocksX, blocksY)) * 8;
            uint32_t modulation = 0, colour = 0;
            // A block past the end keeps zero words, which decode to transparent black instead of
            // reading outside the data.
            if (data && offset + 8 <= size) {
                modulation = ReadLE32(data + offset);
                colour = ReadLE32(data + offset + 4);
            }
            const Colour low = LowColour(colour), high = HighColour(colour);
            // Stored by row and column, so the later passes find neighbours without computing
            // Morton indices.
            blocks[static_cast<size_t>(by) * blocksX + bx] = {
                {low.r, low.g, low.b, low.a}, {high.r, high.g, high.b, high.a}, modulation, (colour & 1) != 0};
        }
    }

    // Modulation weights of the whole block grid (pixel positions past the
    // image's right or bottom edge belong to the padded grid).
    const int gridW = blocksX * blockW, gridH = blocksY * blockH;
    std::vector<int> weights(static_cast<size_t>(gridW) * gridH, 0);
    // 0: stored or direct; 1: both neighbour pairs; 2: left and right; 3: up and down.
    std::vector<uint8_t> interpolate(weights.size(), 0);
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            const Block& block = blocks[static_cast<size_t>(by) * blocksX + bx];
            uint32_t bits = block.modulation;
            const size_t base = static_cast<size_t>(by) * blockH * gridW + static_cast<size_t>(bx) * blockW;
            if (!twoBit) {
                // Pixels take two bits each, lowest bits first, going left to right and then down.
                for (int i = 0; i < 16; ++i, bits >>= 2) {
                    const int v = static_cast<int>(bits & 3);
                    int w = block.modeBit ? kPunchWeights[v] : kWeights[v];
                    if (block.modeBit && v == 2)
                        w |= kPunchThrough;
                    weights[base + static_cast<size_t>(i / 4) * gridW + i % 4] = w;
                }
            } else if (!block.modeBit) {
                // Direct mode: one bit per pixel picks the low or the high colour with no blend.
                for (int i = 0; i < 32; ++i, bits >>= 1)
                    weights[base + static_cast<size_t>(i / 8) * gridW + i % 8] = (bits & 1) ? 8 : 0;
            } else {
                // Half the pixels (a checkerboard) are stored with two bits;
                // the first stored value's low bit and the centre one's pick
                // which neighbours the others average.
                uint8_t kind = 1;
                // Bit 0 set means averaging along one axis; bit 20, the low bit of the stored
                // value at x 4, y 2, then says which. That bit is replaced by a copy of its upper
                // neighbour, so the value reads as 0 or 3.
                if (bits & 1) {
                    kind = (bits & (1u << 20)) ? 3 : 2;
                    bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
                }
                // Bit 0 has served as a flag in either case, so the first pixel also keeps just
                // its upper bit and gets weight 0 or 8.
                bits = (bits & ~1u) | ((bits >> 1) & 1u);
                for (int y = 0; y < 4; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        const size_t at = base + static_cast<size_t>(y) * gridW + x;
                        // Sixteen of the 32 pixels are stored, which uses up the 32 bits exactly.
                        if (((x ^ y) & 1) == 0) {
                            weights[at] = kWeights[bits & 3];
                            bits >>= 2;
                        } else {
                            interpolate[at] = kind;
                        }
                    }
                }
            }
        }
    }
    // A separate pass, because neighbours may lie in other blocks and all stored weights must be
    // in place first.
    if (twoBit) {
        auto at = [&](int x, int y) {
            return weights[static_cast<size_t>(Wrap(y, gridH, wrap)) * gridW + Wrap(x, gridW, wrap)] & 0xFF;
        };
        for (int y = 0; y < gridH; ++y) {
            for (int x = 0; x < gridW; ++x) {
                const uint8_t kind = interpolate[static_cast<size_t>(y) * gridW + x];
                if (kind == 0)
                    continue;
                // Averages round to the nearest: neighbours 0, 3, 5 and 8 give (16 + 2) / 4 = 4.
                int w;
                if (kind == 1)
                    w = (at(x, y - 1) + at(x, y + 1) + at(x - 1, y) + at(x + 1, y) + 2) / 4;
                else if (kind == 2)
                    w = (at(x - 1, y) + at(x + 1, y) + 1) / 2;
                else
                    w = (at(x, y - 1) + at(x, y + 1) + 1) / 2;
                // Writing in place is fine: direct neighbours fall on the other squares of the
                // checkerboard, so no earlier average is read back.
                weights[static_cast<size_t>(y) * gridW + x] = w;
            }
        }
    }

    // Colours: bilinear between the four blocks around the pixel, measured
    // from the centre of the top-left one; the sums carry blockW * blockH
    // (16 or 32) times the 5-bit colours and 4-bit alphas.
    const int log2Scale = twoBit ? 5 : 4;
    // The blocks left and right of each column and the column's offset.
    std::vector<int> columns(static_cast<size_t>(width) * 3);
    for (uint32_t px = 0; px < width; ++px) {
        // Measured from the block centre. At 4 bits, pixel 0 gives -2, hence block -1 with offset
        // 2, an even mix of the blocks on both sides; pixel 2 gives block 0 with offset 0.
        const int fx = static_cast<int>(px) - blockW / 2;
        // Rounds down for negative values too, where plain division would round towards zero and
        // give block 0 instead of -1.
        const int x0 = fx >= 0 ? fx / blockW : -1 - (-fx - 1) / blockW;
        columns[px * 3] = Wrap(x0, blocksX, wrap);
        columns[px * 3 + 1] = Wrap(x0 + 1, blocksX, wrap);
        columns[px * 3 + 2] = fx - x0 * blockW;
    }
    for (uint32_t py = 0; py < height; ++py) {
        const int fy = static_cast<int>(py) - blockH / 2;
        const int y0 = fy >= 0 ? fy / blockH : -1 - (-fy - 1) / blockH;
        const int v = fy - y0 * blockH;
        const int row0 = Wrap(y0, blocksY, wrap), row1 = Wrap(y0 + 1, blocksY, wrap);
        for (uint32_t px = 0; px < width; ++px) {
            const int col0 = columns[px * 3], col1 = columns[px * 3 + 1], u = columns[px * 3 + 2];
            const Block& p = blocks[static_cast<size_t>(row0) * blocksX + col0];
            const Block& q = blocks[static_cast<size_t>(row0) * blocksX + col1];
            const Block& r = blocks[static_cast<size_t>(row1) * blocksX + col0];
            const Block& s = blocks[static_cast<size_t>(row1) * blocksX + col1];
            // The four weights sum to blockW * blockH. In a 4x4 block with u 1 and v 2 they are 6,
            // 2, 6 and 2, together 16.
            const int wp = (blockW - u) * (blockH - v), wq = u * (blockH - v), wr = (blockW - u) * v, ws = u * v;
            // Sizes that are no multiple of the block size can exceed the grid: at 4 bits a width
            // of 10 has a grid of 8, so columns 8 and 9 reuse the weights of 0 and 1.
            const int gx = static_cast<int>(px) % gridW, gy = static_cast<int>(py) % gridH;
            const int weight = weights[static_cast<size_t>(gy) * gridW + gx];
            const int w = weight & 0xFF;
            uint8_t* out = rgba + (static_cast<size_t>(py) * width + px) * 4;
            for (int c = 0; c < 4; ++c) {
                const int lowSum = p.low[c] * wp + q.low[c] * wq + r.low[c] * wr + s.low[c] * ws;
                const int highSum = p.high[c] * wp + q.high[c] * wq + r.high[c] * wr + s.high[c] * ws;
                // Widened to 8 bits with the fraction kept: 5-bit colours as
                // x * 8 + x / 4, 4-bit alphas as x * 17.
                int lo, hi;
                if (c < 3) {
                    // At 4 bits, full colour 31 sums to 496, and 248 + 7 gives 255.
                    lo = (lowSum >> (log2Scale - 3)) + (lowSum >> (log2Scale + 2));
                    hi = (highSum >> (log2Scale - 3)) + (highSum >> (log2Scale + 2));
                } else {
                    // Full alpha 15 sums to 240 at 4 bits, and 240 + 15 gives 255.
                    lo = (lowSum >> (log2Scale - 4)) + (lowSum >> log2Scale);
                    hi = (highSum >> (log2Scale - 4)) + (highSum >> log2Scale);
                }
                out[c] = static_cast<uint8_t>((lo * (8 - w) + hi * w) / 8);
            }
            // Only alpha is cleared; the blended colour stays in the pixel.
            if (weight & kPunchThrough)
                out[3] = 0;
        }
    }
}
