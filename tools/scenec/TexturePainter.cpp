/*
 * Turns a text description into a picture by running its lines one after another on a canvas of
 * floating-point colours and converting the result to 8-bit pixels at the end. PaintFromText
 * splits the text into a keyword and its words, cPainter::Statement checks and paints one
 * statement, and cWords does the reading. Statements share the canvas and the current area, so a
 * later line paints over an earlier one and the size has to come first. A statement reports back
 * with a string: empty for success, otherwise the reason. Randomness is a pure function of
 * position and seed, so equal text gives an equal picture.
 */
#include "tools/scenec/TexturePainter.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace samplecontent {

namespace {

constexpr float kPi = 3.14159265358979f;
// At 16 bytes a pixel, the largest canvas takes 2048 * 2048 * 16 bytes, or 64 MiB.
constexpr uint32_t kMaxSide = 2048;

// Mixes a position and a seed into 32 bits. The arithmetic is unsigned, so overflow wraps in a
// defined way and negative coordinates are valid input.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Dropping the low 8 bits leaves 24, which a float holds exactly, so the result is at least 0 and
// strictly below 1.
float Unit(uint32_t h) { return static_cast<float>(h >> 8) / static_cast<float>(1u << 24); }

// The remainder of a negative number is negative in C++, hence the second step: -1 with period 7
// gives -1, then 6, then 6. The period must be above 0.
int32_t Wrap(int32_t v, int32_t period) { return ((v % period) + period) % period; }

// Eases 0..1 with a slope of zero at both ends, so neighbouring noise cells join without a visible
// crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Blends the values of the four lattice corners around the point. Wrapping the corner numbers
// rather than the point makes the last cell blend toward corner 0, which closes the pattern.
float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    auto at = [&](int32_t cx, int32_t cy) { return Unit(Hash(Wrap(cx, periodX), Wrap(cy, periodY), seed)); };
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Channels run 0..1 and are not multiplied by alpha. The default is fully see-through black.
struct sColour {
    float r = 0, g = 0, b = 0, a = 0;
};

sColour FromArgb(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Rows are stored from the top. Keeping floats until WriteTo means that many layers over one pixel
// do not add up 8-bit rounding errors.
class cCanvas {
public:
    // A refused size changes nothing, so Empty() still tells whether a canvas exists.
    bool Allocate(uint32_t w, uint32_t h) {
        if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
            return false;
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * h, sColour());
        return true;
    }
    bool Empty() const { return pixels.empty(); }
    // Does no bounds check: callers stay inside by looping over the canvas size or over a box from
    // Clip.
    sColour& At(uint32_t x, uint32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }

    // c laid over the pixel with coverage (0..1) times c's own alpha.
    void Over(uint32_t x, uint32_t y, const sColour& c, float coverage) {
        // The early return also protects the divisions below, since outA is at least a. Over a
        // see-through pixel the result is c's own colour with alpha a, so soft edges pick up no
        // dark fringe; half-opaque c over an opaque pixel gives an even mix with alpha 1.
        const float a = c.a * std::clamp(coverage, 0.0f, 1.0f);
        if (a <= 0.0f)
            return;
        sColour& d = At(x, y);
        const float outA = a + d.a * (1.0f - a);
        const float keep = d.a * (1.0f - a);
        d.r = (c.r * a + d.r * keep) / outA;
        d.g = (c.g * a + d.g * keep) / outA;
        d.b = (c.b * a + d.b * keep) / outA;
        d.a = outA;
    }
    // Moves an opaque pixel's colour toward c by t; see-through and
    // half see-through pixels (shallow water, soft edges) keep theirs.
    void Tint(uint32_t x, uint32_t y, const sColour& c, float t) {
        sColour& d = At(x, y);
        // The limit lies just under 1: an alpha of 253/255 (0.992) still counts as opaque, 252/255
        // (0.988) does not.
        if (d.a < 0.99f)
            return;
        t = std::clamp(t * c.a, 0.0f, 1.0f);
        d.r += (c.r - d.r) * t;
        d.g += (c.g - d.g) * t;
        d.b += (c.b - d.b) * t;
    }
    // The image must already be allocated with the canvas's size and four bytes a pixel. The bytes
    // go blue, green, red, alpha, which is A8R8G8B8 as a little-endian 32-bit value.
    void WriteTo(cImage& out) const {
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = out.Row(y);
            for (uint32_t x = 0; x < width; ++x) {
                const sColour& c = pixels[static_cast<size_t>(y) * width + x];
                row[x * 4 + 0] = Byte(c.b);
                row[x * 4 + 1] = Byte(c.g);
                row[x * 4 + 2] = Byte(c.r);
                row[x * 4 + 3] = Byte(c.a);
            }
        }
    }

    uint32_t width = 0, height = 0;
    std::vector<sColour> pixels;
};

bool ParseColour(const std::string& word, sColour& out) {
    // The check for exactly eight hex digits comes first because stoul would throw on other text
    // and would accept signs, a 0x prefix or trailing characters.
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    out = FromArgb(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    return true;
}

// The words of one statement, read as numbers and colours in turn.
class cWords {
public:
    explicit cWords(const std::string& rest) : m_in(rest) {}
    // A failed read is remembered in m_ok and the object is returned, so a whole statement can be
    // read in one chain and judged once by Done(). Values must not be used before that. Infinities
    // and NaN are refused here because a NaN would slip through range checks such as rx <= 0.
    cWords& Number(float& v) {
        if (!(m_in >> v) || !std::isfinite(v))
            m_ok = false;
        return *this;
    }
    cWords& Colour(sColour& c) {
        std::string word;
        if (!(m_in >> word) || !ParseColour(word, c))
            m_ok = false;
        return *this;
    }
    // The seed goes through a float: fractions are dropped (7.9 gives 7), negative numbers become
    // 0, and whole numbers are exact up to 16777216.
    cWords& Seed(uint32_t& seed) {
        float v = 0;
        Number(v);
        seed = static_cast<uint32_t>(std::max(0.0f, v));
        return *this;
    }
    // Whether every word read and nothing follows, or `optional` more.
    bool Done() {
        // Looking for a surplus word consumes it, so this has to be the last call on a statement.
        std::string extra;
        return m_ok && !(m_in >> extra);
    }
    bool More() {
        // Blanks are skipped first because a comment cut from the line can leave some at its end,
        // and they would otherwise look like another word.
        m_in >> std::ws;
        return m_ok && !m_in.eof();
    }

private:
    std::istringstream m_in;
    bool m_ok = true;
};

// Distance from point p to the segment from a to b. Clamping t gives the segment round ends; a
// segment of no length counts as the point a, which Roads uses for the middle of a piece.
float Distance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0f, 1.0f) : 0.0f;
    const float ex = ax + dx * t - px, ey = ay + dy * t - py;
    return std::sqrt(ex * ex + ey * ey);
}

// Holds what lasts from one statement to the next: the canvas and the area. Each statement checks
// its words before it paints, so a rejected one leaves the canvas as it was.
class cPainter {
public:
    std::string Statement(const std::string& what, const std::string& rest);
    cCanvas canvas;

private:
    // Whether the pixel lies in the block noise and speckles are kept to.
    bool InArea(uint32_t x, uint32_t y) const {
        return x >= m_area[0] && y >= m_area[1] && x < m_area[2] && y < m_area[3];
    }
    // Left, top, right and bottom, the last two exclusive. The starting value covers the largest
    // canvas allowed, so noise and speckles reach everywhere until an area is given.
    uint32_t m_area[4] = {0, 0, kMaxSide, kMaxSide};
    std::string Noise(cWords& w);
    std::string Roads(cWords& w);
    // Pixel bounds of a box, clipped to the canvas.
    void Clip(float x0, float y0, float x1, float y1, uint32_t& cx0, uint32_t& cy0, uint32_t& cx1, uint32_t& cy1) const {
        // Clamping happens before the conversion because a negative float has no valid unsigned
        // value. Low sides round down and high sides up, so partly touched pixels are included:
        // -3.5 to 2.2 becomes columns 0 to 2. A box wholly outside gives an empty range.
        auto clip = [](float v, uint32_t side) {
            return static_cast<uint32_t>(std::clamp(v, 0.0f, static_cast<float>(side)));
        };
        cx0 = clip(std::floor(x0), canvas.width);
        cx1 = clip(std::ceil(x1), canvas.width);
        cy0 = clip(std::floor(y0), canvas.height);
        cy1 = clip(std::ceil(y1), canvas.height);
    }
    // Paints with full coverage and no soft edge, so a fractional box grows to whole pixels: 1.5
    // to 3.2 fills columns 1, 2 and 3.
    void Rect(float x0, float y0, float x1, float y1, const sColour& c) {
        uint32_t cx0, cy0, cx1, cy1;
        Clip(x0, y0, x1, y1, cx0, cy0, cx1, cy1);
        for (uint32_t y = cy0; y < cy1; ++y)
            for (uint32_t x = cx0; x < cx1; ++x)
                canvas.Over(x, y, c, 1.0f);
    }
};

std::string cPainter::Noise(cWords& w) {
    sColour c;
    float scale = 0, amount = 0, frames = 1;
    uint32_t seed = 0;
    w.Colour(c).Number(scale).Seed(seed).Number(amount);
    if (w.More())
        w.Number(frames);
    // The sign of FRAMES only sets the drift's direction; the count is its rounded size. The test
    // for count < 1 stands before the remainder below, which would otherwise divide by zero.
    const int count = static_cast<int>(std::lround(std::fabs(frames)));
    if (!w.Done() || scale < 1 || amount < 0 || amount > 1 || count < 1 || count > 64 ||
        canvas.width % static_cast<uint32_t>(count) != 0)
        return "noise C SCALE SEED AMOUNT [FRAMES]: SCALE from 1, AMOUNT 0..1, FRAMES dividing the width";
    const uint32_t frameWidth = canvas.width / static_cast<uint32_t>(count);
    // The cells are rounded to a whole number per frame so that the pattern closes at the edges.
    // SCALE is therefore approximate: a 256 pixel frame at scale 100 gets 3 cells of about 85
    // pixels.
    const int periodX = std::max(1, static_cast<int>(std::lround(static_cast<float>(frameWidth) / scale)));
    const int periodY = std::max(1, static_cast<int>(std::lround(static_cast<float>(canvas.height) / scale)));
    const float direction = frames < 0 ? -1.0f : 1.0f;
    for (uint32_t y = 0; y < canvas.height; ++y)
        for (uint32_t x = 0; x < canvas.width; ++x) {
            if (!InArea(x, y))
                continue;
            const uint32_t frame = x / frameWidth;
            // Each frame shifts by periodX / count cells: with 4 cells and 8 frames, half a cell.
            // One step past the last frame would be a full period, the same as frame 0, so the
            // loop closes.
            const float drift = direction * static_cast<float>(frame) * static_cast<float>(periodX) / static_cast<float>(count);
            const float lx = (static_cast<float>(x % frameWidth) + 0.5f) * static_cast<float>(periodX) /
                                 static_cast<float>(frameWidth) + drift;
            const float ly = (static_cast<float>(y) + 0.5f) * static_cast<float>(periodY) / static_cast<float>(canvas.height);
            const float n = TileableNoise(lx, ly, periodX, periodY, seed);
            // Stretches the middle of the noise to the full range, leaving clear patches below 0.3
            // and full ones above 0.7. A value of 0.4 becomes 0.25, then about 0.16 after
            // smoothing, and AMOUNT scales that.
            const float t = std::clamp((n - 0.3f) / 0.4f, 0.0f, 1.0f);
            canvas.Tint(x, y, c, amount * Smooth(t));
        }
    return std::string();
}

std::string cPainter::Roads(cWords& w) {
    float half = 0, edge = 0;
    sColour road, kerb;
    if (!w.Number(half).Number(edge).Colour(road).Colour(kerb).Done() || half <= 0 || edge < 0 || edge > half)
        return "roads HALF EDGE C_ROAD C_EDGE, with 0 <= EDGE <= HALF";
    if (canvas.width != canvas.height || canvas.width % 4 != 0)
        return "roads need a square canvas whose side divides by 4";
    const float cell = static_cast<float>(canvas.width / 4);
    if (half * 2 > cell)
        return "roads wider than their cell";
    const float mid = cell * 0.5f;
    // The index is a set of bits for the joined sides: 9 is 8 + 1, so up and right, drawn at
    // column 1, row 2.
    for (int index = 0; index < 16; ++index) {
        int column = 0, row = 0;
        RoadPieceCell(index, column, row);
        const float ox = static_cast<float>(column) * cell, oy = static_cast<float>(row) * cell;
        // The arms run from the middle to the middle of each joined side, so
        // neighbouring pieces meet edge to edge at the same width.
        struct sArm {
            int bit;
            float x, y;
        } const arms[] = {{8, mid, 0}, {4, 0, mid}, {2, mid, cell}, {1, cell, mid}};
        // A lone piece is a round plaza a little wider than the road.
        const float radius = index == 0 ? half * 1.2f : half;
        for (uint32_t y = static_cast<uint32_t>(oy); y < static_cast<uint32_t>(oy + cell); ++y)
            for (uint32_t x = static_cast<uint32_t>(ox); x < static_cast<uint32_t>(ox + cell); ++x) {
                const float px = static_cast<float>(x) + 0.5f - ox, py = static_cast<float>(y) + 0.5f - oy;
                // Starts as the distance to the middle, which is all a lone piece has. Taking the
                // smallest distance over the arms treats them as one shape, so kerbs do not cross
                // a junction and a translucent road is not laid twice where arms meet.
                float d = Distance(px, py, mid, mid, mid, mid);
                for (const sArm& arm : arms)
                    if (index & arm.bit)
                        d = std::min(d, Distance(px, py, mid, mid, arm.x, arm.y));
                const float coverage = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
                if (coverage <= 0)
                    continue;
                // Blends from road to kerb over one pixel around the kerb's inner edge. With HALF
                // 10 and EDGE 2 that is pure road up to 7.5 from the centre line, an even mix at 8
                // and pure kerb from 8.5.
                const float toKerb = std::clamp(d - (radius - edge) + 0.5f, 0.0f, 1.0f);
                sColour c = road;
                c.r += (kerb.r - road.r) * toKerb;
                c.g += (kerb.g - road.g) * toKerb;
                c.b += (kerb.b - road.b) * toKerb;
                c.a += (kerb.a - road.a) * toKerb;
                canvas.Over(x, y, c, coverage);
            }
    }
    return std::string();
}

// Runs one statement and returns an empty string or the reason it was refused.
std::string cPainter::Statement(const std::string& what, const std::string& rest) {
    cWords w(rest);
    if (what == "size") {
        float width = 0, height = 0;
        if (!canvas.Empty())
            return "the size is given once";
        if (!w.Number(width).Number(height).Done() || !canvas.Allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
            return std::string("size W H, each 1..").append(std::to_string(kMaxSide));
        return std::string();
    }
    // The statements below divide by the canvas size and index its pixels, so they need an
    // existing canvas.
    if (canvas.Empty())
        return "\"" + what + "\" before the size";
    // A fill is a gradient with equal ends. Both replace the pixels, alpha included, rather than
    // being laid over them.
    if (what == "fill" || what == "gradient") {
        sColour top, bottom;
        w.Colour(top);
        bottom = top;
        if (what == "gradient")
            w.Colour(bottom);
        if (!w.Done())
            return what == "fill" ? "fill C" : "gradient C_TOP C_BOTTOM";
        for (uint32_t y = 0; y < canvas.height; ++y) {
            // Dividing by height - 1 gives the first row exactly the top colour and the last
            // exactly the bottom one. A single row would divide by zero, so it takes the top
            // colour.
            const float t = canvas.height > 1 ? static_cast<float>(y) / static_cast<float>(canvas.height - 1) : 0.0f;
            const sColour c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                            top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
            for (uint32_t x = 0; x < canvas.width; ++x)
                canvas.At(x, y) = c;
        }
        return std::string();
    }
    if (what == "noise")
        return Noise(w);
    if (what == "speckle") {
        sColour c;
        float density = 0;
        uint32_t seed = 0;
        if (!w.Colour(c).Number(density).Seed(seed).Done() || density < 0 || density > 1)
            return "speckle C DENSITY SEED, DENSITY 0..1";
        // Every pixel draws its own number, so DENSITY is a likelihood: 0.02 on 100 x 100 pixels
        // gives about 200 speckles, not an exact count. As Unit stays below 1, density 0 paints
        // none and density 1 takes every pixel.
        for (uint32_t y = 0; y < canvas.height; ++y)
            for (uint32_t x = 0; x < canvas.width; ++x)
                if (InArea(x, y) && Unit(Hash(static_cast<int32_t>(x), static_cast<int32_t>(y), seed ^ 0x5bd1e995u)) < density)
                    canvas.Tint(x, y, c, 1.0f);
        return std::string();
    }
    if (what == "area") {
        float v[4] = {0, 0, static_cast<float>(kMaxSide), static_cast<float>(kMaxSide)};
        // Without words the defaults stay, and Clip cuts them to the whole canvas, which lifts an
        // earlier area.
        if (w.More() && !w.Number(v[0]).Number(v[1]).Number(v[2]).Number(v[3]).Done())
            return "area [X0 Y0 X1 Y1]";
        uint32_t* a = m_area;
        Clip(v[0], v[1], v[2], v[3], a[0], a[1], a[2], a[3]);
        return std::string();
    }
    if (what == "rect") {
        float x0, y0, x1, y1;
        sColour c;
        if (!w.Number(x0).Number(y0).Number(x1).Number(y1).Colour(c).Done())
            return "rect X0 Y0 X1 Y1 C";
        Rect(x0, y0, x1, y1, c);
        return std::string();
    }
    if (what == "disc" || what == "oval") {
        float cx, cy, rx, ry;
        sColour c;
        w.Number(cx).Number(cy).Number(rx);
        if (what == "oval")
            w.Number(ry);
        else
            ry = rx;
        if (!w.Colour(c).Done() || rx <= 0 || ry <= 0)
            return what == "disc" ? "disc CX CY R C, R above 0" : "oval CX CY RX RY C, radii above 0";
        uint32_t x0, y0, x1, y1;
        Clip(cx - rx - 1, cy - ry - 1, cx + rx + 1, cy + ry + 1, x0, y0, x1, y1);
        const float smaller = std::min(rx, ry);
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                // d is 1 on the rim whatever the radii, and the shorter radius turns it back into
                // pixels. A disc's edge is thus one pixel wide; an oval's is wider along its
                // longer radius.
                const float d = std::hypot((static_cast<float>(x) + 0.5f - cx) / rx, (static_cast<float>(y) + 0.5f - cy) / ry);
                canvas.Over(x, y, c, (1.0f - d) * smaller + 0.5f);
            }
        return std::string();
    }
    if (what == "ring" || what == "keep") {
        float cx, cy, r, width = 0;
        sColour c;
        w.Number(cx).Number(cy).Number(r);
        if (what == "ring")
            w.Number(width).Colour(c);
        // For keep, width is still 0 here and passes the ring's checks.
        if (!w.Done() || r <= 0 || width < 0 || width > r)
            return what == "ring" ? "ring CX CY R WIDTH C, 0 <= WIDTH <= R" : "keep CX CY R, R above 0";
        // Runs over the whole canvas, not a box, because keep has to fade the pixels outside the
        // circle.
        for (uint32_t y = 0; y < canvas.height; ++y)
            for (uint32_t x = 0; x < canvas.width; ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                const float inside = std::clamp(r + 0.5f - d, 0.0f, 1.0f);
                if (what == "keep")
                    canvas.At(x, y).a *= inside;
                else
                    canvas.Over(x, y, c, inside * std::clamp(d - (r - width) + 0.5f, 0.0f, 1.0f));
            }
        return std::string();
    }
    if (what == "blob") {
        float cx, cy, rx, ry;
        uint32_t seed = 0;
        sColour c;
        if (!w.Number(cx).Number(cy).Number(rx).Number(ry).Seed(seed).Colour(c).Done() || rx <= 0 || ry <= 0)
            return "blob CX CY RX RY SEED C, radii above 0";
        uint32_t x0, y0, x1, y1;
        // The outline reaches at most 1.25 times the radii, see reach below, so a box of 1.3 times
        // holds it.
        Clip(cx - rx * 1.3f - 1, cy - ry * 1.3f - 1, cx + rx * 1.3f + 1, cy + ry * 1.3f + 1, x0, y0, x1, y1);
        const float smaller = std::min(rx, ry);
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f - cx) / rx, dy = (static_cast<float>(y) + 0.5f - cy) / ry;
                // The direction as 0..1 of a full turn. Seven noise cells with period 7 make both
                // ends equal, so the outline closes where atan2 jumps. The noise sees only
                // direction and seed, not the radii, which is why one seed keeps its outline at
                // any size.
                const float turn = (std::atan2(dy, dx) + kPi) / (2.0f * kPi);
                const float reach = 1.0f + 0.5f * (TileableNoise(turn * 7.0f, 0.5f, 7, 1, seed) - 0.5f);
                canvas.Over(x, y, c, (reach - std::hypot(dx, dy)) * smaller + 0.5f);
            }
        return std::string();
    }
    if (what == "clear") {
        float x0, y0, x1, y1;
        if (!w.Number(x0).Number(y0).Number(x1).Number(y1).Done())
            return "clear X0 Y0 X1 Y1";
        uint32_t cx0, cy0, cx1, cy1;
        Clip(x0, y0, x1, y1, cx0, cy0, cx1, cy1);
        for (uint32_t y = cy0; y < cy1; ++y)
            for (uint32_t x = cx0; x < cx1; ++x)
                canvas.At(x, y) = sColour();
        return std::string();
    }
    if (what == "wave" || what == "cut") {
        float line, amplitude;
        uint32_t seed = 0;
        sColour c;
        w.Number(line).Number(amplitude).Seed(seed);
        if (what == "wave")
            w.Colour(c);
        if (!w.Done())
            return what == "wave" ? "wave Y AMPLITUDE SEED C" : "cut Y AMPLITUDE SEED";
        // About one wave cell for every 32 pixels: 8 on a width of 256, and at least one on narrow
        // canvases.
        const int period = std::max(1, static_cast<int>(canvas.width / 32));
        for (uint32_t x = 0; x < canvas.width; ++x) {
            const float at = (static_cast<float>(x) + 0.5f) * static_cast<float>(period) / static_cast<float>(canvas.width);
            const float edge = line + amplitude * (2.0f * TileableNoise(at, 0.5f, period, 1, seed) - 1.0f);
            for (uint32_t y = 0; y < canvas.height; ++y) {
                // How much of the pixel lies under the edge. With the edge at 10.25, row 9 gets
                // nothing, row 10 gets 0.75 and row 11 is full after clamping.
                const float below = static_cast<float>(y) + 1.0f - edge;
                if (what == "wave")
                    canvas.Over(x, y, c, below);
                else
                    canvas.At(x, y).a *= 1.0f - std::clamp(below, 0.0f, 1.0f);
            }
        }
        return std::string();
    }
    if (what == "roads")
        return Roads(w);
    if (what == "house") {
        float x, y, width, height;
        sColour wall, roof;
        if (!w.Number(x).Number(y).Number(width).Number(height).Colour(wall).Colour(roof).Done() || width <= 0 ||
            height <= 0)
            return "house X Y W H C_WALL C_ROOF, sizes above 0";
        Rect(x, y, x + width, y + height, wall);
        const sColour door{wall.r * 0.45f, wall.g * 0.4f, wall.b * 0.35f, wall.a};
        Rect(x + width * 0.4f, y + height * 0.45f, x + width * 0.6f, y + height, door);
        // The roof: a triangle over the walls, overhanging them a little.
        const float top = y - height * 0.8f, overhang = std::max(1.0f, width * 0.1f);
        uint32_t x0, y0, x1, y1;
        Clip(x - overhang, top, x + width + overhang, y + 1, x0, y0, x1, y1);
        for (uint32_t py = y0; py < y1; ++py)
            for (uint32_t px = x0; px < x1; ++px) {
                // Runs from 0 at the peak to 1 one pixel below the top of the walls, so the roof
                // overlaps them. The divisor is height * 0.8 + 1 and cannot be zero. The roof
                // comes last to cover the walls' upper edge.
                const float down = (static_cast<float>(py) + 0.5f - top) / (y + 1 - top);
                const float halfWidth = down * (width * 0.5f + overhang);
                const float off = std::fabs(static_cast<float>(px) + 0.5f - (x + width * 0.5f));
                canvas.Over(px, py, roof, halfWidth - off + 0.5f);
            }
        return std::string();
    }
    if (what == "copy") {
        float sx, sy, width, height, dx, dy;
        sColour tint;
        if (!w.Number(sx).Number(sy).Number(width).Number(height).Number(dx).Number(dy).Colour(tint).Done() || sx < 0 ||
            sy < 0 || dx < 0 || dy < 0 || width < 0 || height < 0 || sx + width > canvas.width ||
            sy + height > canvas.height || dx + width > canvas.width || dy + height > canvas.height)
            return "copy SX SY W H DX DY C, both blocks inside the canvas";
        // Fractions are dropped after the range check, which can only shrink the blocks, so they
        // stay inside.
        const uint32_t w0 = static_cast<uint32_t>(width), h0 = static_cast<uint32_t>(height);
        // The source is taken out first because the two blocks may overlap, and pixels already
        // painted would otherwise be read again.
        std::vector<sColour> block;
        block.reserve(static_cast<size_t>(w0) * h0);
        for (uint32_t y = 0; y < h0; ++y)
            for (uint32_t x = 0; x < w0; ++x)
                block.push_back(canvas.At(static_cast<uint32_t>(sx) + x, static_cast<uint32_t>(sy) + y));
        for (uint32_t y = 0; y < h0; ++y)
            for (uint32_t x = 0; x < w0; ++x) {
                const sColour& s = block[static_cast<size_t>(y) * w0 + x];
                // A tint of FFFFFFFF copies unchanged, and a lower alpha weakens the copy.
                // See-through source pixels leave the destination as it is.
                canvas.Over(static_cast<uint32_t>(dx) + x, static_cast<uint32_t>(dy) + y,
                            sColour{s.r * tint.r, s.g * tint.g, s.b * tint.b, s.a * tint.a}, 1.0f);
            }
        return std::string();
    }
    return "unknown statement \"" + what + "\"";
}

} // namespace

float TileableNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
    // Periods below 1 are raised because Wrap divides by them.
    periodX = std::max(1, periodX);
    periodY = std::max(1, periodY);
    float sum = 0, weight = 0, amplitude = 1;
    // Adds three layers, each twice as fine and half as strong. The period doubles along with the
    // frequency, so the sum still repeats after periodX and periodY. The weights add up to 1.75,
    // and dividing by that brings the result back to 0..1.
    for (int octave = 0, scale = 1; octave < 3; ++octave, scale *= 2) {
        const float f = static_cast<float>(scale);
        sum += amplitude * ValueNoise(x * f, y * f, periodX * scale, periodY * scale, seed + static_cast<uint32_t>(octave));
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

bool PaintFromText(const std::string& text, cImage& out, std::string* error) {
    cPainter painter;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in the reason matches the text.
        ++number;
        std::istringstream words(line.substr(0, line.find('#')));
        std::string what, rest;
        if (!(words >> what))
            continue;
        std::getline(words, rest);
        const std::string reason = painter.Statement(what, rest);
        if (!reason.empty()) {
            if (error)
                *error = std::string("line ").append(std::to_string(number)).append(": ").append(reason);
            return false;
        }
    }
    if (painter.canvas.Empty()) {
        if (error)
            *error = "no size given";
        return false;
    }
    // The caller's image is replaced only after every statement has passed; a bad line leaves it
    // untouched.
    out = cImage();
    if (!out.Allocate(painter.canvas.width, painter.canvas.height, kPixelA8R8G8B8)) {
        if (error)
            *error = "cannot make the image";
        return false;
    }
    painter.canvas.WriteTo(out);
    return true;
}

} // namespace samplecontent
