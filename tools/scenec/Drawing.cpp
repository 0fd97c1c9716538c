/*
 * Draws a small picture from text statements and also computes the contrast ratio of two colours.
 * DrawingFromText keeps one canvas and one pen for the whole text and passes them to ReadDrawing
 * line by line. The size must come first, since it allocates the pixels; paint, line and at then
 * change the pen, and later shapes use whatever the pen holds at that moment. A shape becomes an
 * sShape, whose signed distance tells cCanvas::Draw which samples are fill, outline or outside.
 * Pixels stay as doubles with straight alpha until Store turns them into bytes.
 */
#include "tools/scenec/Drawing.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace samplecontent {

namespace {

struct sColour {
    double a = 0, r = 0, g = 0, b = 0; // 0..1, straight alpha
};

// Splits AARRGGBB into channels from 0 to 1; 80FF0000 gives alpha 128/255, about 0.502, and full
// red.
sColour FromArgb(uint32_t argb) {
    return {((argb >> 24) & 0xFF) / 255.0, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
            (argb & 0xFF) / 255.0};
}

// Exactly eight hex digits are required, so the value fits 32 bits and stoul has no reason to
// throw. A prefix such as "0x" or a sign is refused by the character test.
bool DrawingHex(const std::string& word, uint32_t& out) {
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    out = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
    return true;
}

struct sPoint {
    double x, y;
};

// A shape answers the signed distance of a point to its edge: below zero
// inside. Outlines and antialiasing both follow from it.
struct sShape {
    enum class Kind { Rect, Ellipse, Poly, Stroke } kind = Kind::Rect;
    std::vector<sPoint> points; // Rect: two corners; Ellipse: centre, radii; Stroke: ends
    double radius = 0;          // Rect: corner radius; Stroke: half width

    double Distance(double x, double y) const {
        switch (kind) {
        case Kind::Rect: {
            const double cx = (points[0].x + points[1].x) / 2, cy = (points[0].y + points[1].y) / 2;
            const double hx = (points[1].x - points[0].x) / 2, hy = (points[1].y - points[0].y) / 2;
            // The corner radius is cut to the smaller half side, so a huge radius gives fully
            // rounded ends instead of negative inner sizes.
            const double r = std::min({radius, hx, hy});
            const double qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
            // The first term measures outside the inner box, the second is negative inside it. For
            // a 10 by 10 square at the origin with radius 0, the point (8, 5) has qx -2 and qy -5,
            // giving -2: two pixels inside the right edge.
            return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
        }
        case Kind::Ellipse: {
            const double rx = points[1].x, ry = points[1].y;
            const double nx = (x - points[0].x) / rx, ny = (y - points[0].y) / ry;
            // The point is scaled to a unit circle and the result scaled back by the smaller
            // radius. The sign tells inside from outside, and for a circle the size is the true
            // distance; with radii 20 and 10, a point 18 right of the centre gives -1.
            return (std::hypot(nx, ny) - 1.0) * std::min(rx, ry);
        }
        case Kind::Stroke:
            return SegmentDistance(x, y, points[0], points[1]) - radius;
        case Kind::Poly:
        default: {
            double best = 1e30;
            bool inside = false;
            // Starting j at the last corner closes the outline without repeating the first corner
            // in the text.
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                best = std::min(best, SegmentDistance(x, y, points[j], points[i]));
                const sPoint& a = points[i];
                const sPoint& b = points[j];
                // Even-odd rule: an edge crossed to the right of the point flips the state, so
                // regions covered twice become holes. The strict comparison on both ends skips
                // horizontal edges, which avoids a division by zero, and counts a corner shared by
                // two edges consistently.
                if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                    inside = !inside;
            }
            return inside ? -best : best;
        }
        }
    }

    // The box the shape covers: left, top, right, bottom.
    void Bounds(double& left, double& top, double& right, double& bottom) const {
        // An ellipse's second point holds radii, not a position, so the corner loop below cannot
        // be used for it.
        if (kind == Kind::Ellipse) {
            left = points[0].x - points[1].x;
            right = points[0].x + points[1].x;
            top = points[0].y - points[1].y;
            bottom = points[0].y + points[1].y;
            return;
        }
        // A stroke's points lie on its centre line, so the box grows by half the width on each
        // side.
        const double grow = kind == Kind::Stroke ? radius : 0;
        left = top = 1e30;
        right = bottom = -1e30;
        for (const sPoint& p : points) {
            left = std::min(left, p.x - grow);
            right = std::max(right, p.x + grow);
            top = std::min(top, p.y - grow);
            bottom = std::max(bottom, p.y + grow);
        }
    }

    static double SegmentDistance(double x, double y, sPoint a, sPoint b) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length2 = dx * dx + dy * dy;
        // t is the nearest place along the segment, 0 at a and 1 at b. Clamping it gives strokes
        // round ends, and a segment of zero length is treated as the single point a, so such a
        // stroke is a dot.
        double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
    }
};

// The picture being built, row by row from the top. A width of 0 means no size has been given yet,
// which ReadDrawing relies on to enforce the order of statements.
class cCanvas {
public:
    bool Allocate(uint32_t width, uint32_t height) {
        m_width = width;
        m_height = height;
        // New pixels are fully transparent black, so areas no statement touches stay transparent.
        m_pixels.assign(static_cast<size_t>(width) * height, sColour());
        return true;
    }
    bool IsEmpty() const { return m_width == 0; }

    void Clear(const sColour& colour) { std::fill(m_pixels.begin(), m_pixels.end(), colour); }

    // Fills the shape, its outline `line` pixels wide inside the edge.
    void Draw(const sShape& shape, const sColour& top, const sColour& bottom, double line, const sColour& lineColour) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        shape.Bounds(x0, y0, x1, y1);
        // The gradient runs over the shape's own height, not the canvas; the small minimum keeps a
        // shape of no height from dividing by zero.
        const double span = std::max(1e-9, y1 - y0);
        constexpr int kSamples = 4;
        // The pixel range is cut to the canvas, so shapes may hang over its edges. A box from 2.3
        // to 5.1 covers pixels 2 to 5, as last gives the exclusive end 6. A box wholly off the
        // canvas makes an empty loop.
        const auto first = [](double v) { return static_cast<uint32_t>(std::max(0.0, std::floor(v))); };
        const auto last = [](double v, uint32_t size) {
            return static_cast<uint32_t>(std::clamp(std::ceil(v), 0.0, static_cast<double>(size)));
        };
        for (uint32_t py = first(y0); py < last(y1, m_height); ++py)
            for (uint32_t px = first(x0); px < last(x1, m_width); ++px) {
                // Sum the premultiplied samples, then lay the pixel's share over.
                double a = 0, r = 0, g = 0, b = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in both
                        // directions.
                        const double x = px + (sx + 0.5) / kSamples, y = py + (sy + 0.5) / kSamples;
                        const double d = shape.Distance(x, y);
                        if (d > 0)
                            continue;
                        sColour c;
                        // The outline takes the place of the fill and is not blended over it. With
                        // a width of 2, samples from the edge to just under 2 pixels inside get
                        // the line colour, so a half-transparent line shows what lies beneath the
                        // shape.
                        if (line > 0 && d > -line) {
                            c = lineColour;
                        } else {
                            const double t = std::clamp((y - y0) / span, 0.0, 1.0);
                            c = {top.a + (bottom.a - top.a) * t, top.r + (bottom.r - top.r) * t,
                                 top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
                        }
                        a += c.a;
                        r += c.r * c.a;
                        g += c.g * c.a;
                        b += c.b * c.a;
                    }
                if (a <= 0)
                    continue;
                // Dividing by all 16 samples, not just the covered ones, turns coverage into
                // alpha: an opaque shape over 8 samples gives 0.5.
                const double n = kSamples * kSamples;
                Over(m_pixels[static_cast<size_t>(py) * m_width + px], {a / n, r / n, g / n, b / n});
            }
    }

    void Grain(double amount) {
        for (uint32_t y = 0; y < m_height; ++y)
            for (uint32_t x = 0; x < m_width; ++x) {
                // A hash of the position stands in for random numbers, so the same text gives the
                // same picture on each run. Unsigned overflow wraps by definition and is part of
                // the mixing.
                uint32_t h = x * 374761393u + y * 668265263u;
                h = (h ^ (h >> 13)) * 1274126177u;
                h ^= h >> 16;
                // The low byte maps to a shift from -amount to +amount, counted in steps of 1/255.
                // All three colour channels get the same shift, so the grain changes brightness;
                // alpha is untouched.
                const double shift = ((h & 0xFF) / 255.0 - 0.5) * 2.0 * amount / 255.0;
                sColour& p = m_pixels[static_cast<size_t>(y) * m_width + x];
                p.r = std::clamp(p.r + shift, 0.0, 1.0);
                p.g = std::clamp(p.g + shift, 0.0, 1.0);
                p.b = std::clamp(p.b + shift, 0.0, 1.0);
            }
    }

    bool Store(cImage& out) const {
        out = cImage();
        if (!out.Allocate(m_width, m_height, kPixelA8R8G8B8))
            return false;
        for (uint32_t y = 0; y < m_height; ++y)
            for (uint32_t x = 0; x < m_width; ++x) {
                const sColour& p = m_pixels[static_cast<size_t>(y) * m_width + x];
                const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
                uint8_t* at = out.Row(y) + x * 4;
                // The bytes go out blue, green, red, alpha, which is how a 32-bit A8R8G8B8 value
                // lies in little-endian memory.
                at[0] = byte(p.b);
                at[1] = byte(p.g);
                at[2] = byte(p.r);
                at[3] = byte(p.a);
            }
        return true;
    }

private:
    // `src` premultiplied, `dst` straight.
    static void Over(sColour& dst, const sColour& src) {
        // Standard "over" blending, divided by the new alpha to return to straight colour.
        // Half-covering red (alpha 0.5, premultiplied red 0.5) on a transparent pixel gives alpha
        // 0.5 and red 1; on opaque black it gives alpha 1 and red 0.5.
        const double a = src.a + dst.a * (1 - src.a);
        if (a <= 0) {
            dst = sColour();
            return;
        }
        dst.r = (src.r + dst.r * dst.a * (1 - src.a)) / a;
        dst.g = (src.g + dst.g * dst.a * (1 - src.a)) / a;
        dst.b = (src.b + dst.b * dst.a * (1 - src.a)) / a;
        dst.a = a;
    }

    uint32_t m_width = 0, m_height = 0;
    std::vector<sColour> m_pixels;
};

// Drawing state that lasts from one statement to the next: the offset added to positions, the
// fill's gradient colours and the outline. It starts as plain opaque white at the origin with no
// outline.
struct sPen {
    double ox = 0, oy = 0;
    sColour top{1, 1, 1, 1}, bottom{1, 1, 1, 1};
    double line = 0;
    sColour lineColour;
};

bool ReadNumbers(std::istringstream& words, std::vector<double>& out) {
    double v = 0;
    while (words >> v) {
        // The limit keeps coordinates, even with the pen's offset added, small enough for the
        // conversions to pixel numbers in Draw.
        if (!std::isfinite(v) || std::fabs(v) > 65536)
            return false;
        out.push_back(v);
    }
    // The loop also stops at a word that is not a number; "10 20 red" stops before the end of the
    // line and is refused. An empty list passes, and the caller checks the count.
    return words.eof();
}

// One statement; "" when taken, else what is wrong.
std::string ReadDrawing(const std::string& what, std::istringstream& words, cCanvas& canvas, sPen& pen) {
    if (what == "size") {
        uint32_t w = 0, h = 0;
        // The limit bounds memory: 2048 by 2048 pixels of four doubles take 128 MiB.
        if (!(words >> w >> h) || w == 0 || h == 0 || w > 2048 || h > 2048)
            return "a size is 1 to 2048 pixels each way";
        if (!canvas.IsEmpty())
            return "the size is given twice";
        canvas.Allocate(w, h);
        return std::string();
    }
    if (canvas.IsEmpty())
        return "\"" + what + "\" before the size";
    std::string first, second;
    if (what == "clear" || what == "paint") {
        uint32_t a = 0, b = 0;
        // The second colour is optional, but when present it must be valid too. Clear replaces the
        // pixels with the first colour alone, while paint uses the second as the gradient's lower
        // end.
        if (!(words >> first) || !DrawingHex(first, a) || ((words >> second) && !DrawingHex(second, b)))
            return "bad colour for \"" + what + "\"";
        if (what == "clear") {
            canvas.Clear(FromArgb(a));
            return std::string();
        }
        pen.top = FromArgb(a);
        pen.bottom = second.empty() ? pen.top : FromArgb(b);
        return std::string();
    }
    if (what == "line") {
        uint32_t colour = 0;
        // The range test is written as a negated "inside", so a NaN would be refused as well. A
        // width of 0 turns the outline off.
        if (!(words >> pen.line >> first) || !(pen.line >= 0 && pen.line <= 64) || !DrawingHex(first, colour))
            return "a line is WIDTH AARRGGBB";
        pen.lineColour = FromArgb(colour);
        return std::string();
    }
    std::vector<double> v;
    if (!ReadNumbers(words, v))
        return "bad number for \"" + what + "\"";
    if (what == "at") {
        if (v.size() != 2)
            return "\"at\" takes X Y";
        // The offset is replaced, not added to the previous one. After "at 100 50", "rect 0 0 20
        // 10" covers x 100 to 120 and y 50 to 60.
        pen.ox = v[0];
        pen.oy = v[1];
        return std::string();
    }
    if (what == "grain") {
        if (v.size() != 1 || v[0] < 0 || v[0] > 64)
            return "a grain is 0 to 64";
        canvas.Grain(v[0]);
        return std::string();
    }
    sShape shape;
    const auto point = [&pen, &v](size_t i) { return sPoint{v[i] + pen.ox, v[i + 1] + pen.oy}; };
    if (what == "rect") {
        // The corner order matters: Distance needs positive half sizes.
        if ((v.size() != 4 && v.size() != 5) || v[2] <= v[0] || v[3] <= v[1] || (v.size() == 5 && v[4] < 0))
            return "a rect is X0 Y0 X1 Y1 [RADIUS], its second corner below and right of the first";
        shape.kind = sShape::Kind::Rect;
        shape.points = {point(0), point(2)};
        shape.radius = v.size() == 5 ? v[4] : 0;
    } else if (what == "ellipse") {
        if (v.size() != 4 || v[2] <= 0 || v[3] <= 0)
            return "an ellipse is CX CY RX RY with radii above 0";
        shape.kind = sShape::Kind::Ellipse;
        // Only the centre moves with the pen; the radii are lengths and are stored as given.
        shape.points = {point(0), {v[2], v[3]}};
    } else if (what == "poly") {
        if (v.size() < 6 || v.size() % 2 != 0)
            return "a poly takes three or more corners";
        shape.kind = sShape::Kind::Poly;
        for (size_t i = 0; i < v.size(); i += 2)
            shape.points.push_back(point(i));
    } else if (what == "stroke") {
        if (v.size() != 5 || v[4] <= 0)
            return "a stroke is X0 Y0 X1 Y1 WIDTH";
        shape.kind = sShape::Kind::Stroke;
        shape.points = {point(0), point(2)};
        shape.radius = v[4] / 2;
    } else {
        return "unknown statement \"" + what + "\"";
    }
    canvas.Draw(shape, pen.top, pen.bottom, pen.line, pen.lineColour);
    return std::string();
}

// Undoes the sRGB curve, since luminance has to be summed from linear light.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Weighs the channels by how bright they look, giving 0 for black and 1 for white. Alpha is
// ignored.
double Luminance(uint32_t argb) {
    const sColour c = FromArgb(argb);
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

} // namespace

// The image is not touched until the text has been read without error, so a bad statement leaves
// it unchanged. The error pointer may be null.
bool DrawingFromText(const std::string& text, cImage& out, std::string* error) {
    cCanvas canvas;
    sPen pen;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string what;
        if (!(words >> what))
            continue;
        const std::string reason = ReadDrawing(what, words, canvas, pen);
        if (!reason.empty()) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    if (canvas.IsEmpty()) {
        if (error)
            *error = "no size given";
        return false;
    }
    if (!canvas.Store(out)) {
        if (error)
            *error = "cannot make the image";
        return false;
    }
    return true;
}

// The order of the colours does not matter. Black and white give 1.05 / 0.05 = 21, the largest
// ratio, and equal colours give 1; the added 0.05 also keeps the divisor above zero.
double ContrastRatio(uint32_t argbA, uint32_t argbB) {
    const double a = Luminance(argbA), b = Luminance(argbB);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace samplecontent
