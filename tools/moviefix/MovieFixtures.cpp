/*
 * Makes small Ogg movies in memory: Theora frames drawn by formula and a Vorbis tone, woven into
 * one string of bytes. MakeMovie has EncodeVideo and EncodeAudio each fill their own Pages, then
 * joins the two sets in the order an Ogg reader needs. Each pixel depends on the spec, the frame
 * number and its position alone, so no state passes from one frame's drawing to the next. An empty
 * string means failure, but also a spec with neither picture nor sound.
 */
#include "tools/moviefix/MovieFixtures.h"

#include "tools/soundfix/SoundFixtures.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace moviefix {
namespace {

struct Page {
    // Seconds, from the page's granule position; it serves only to order the pages of the two
    // streams.
    double time = 0.0;
    std::string bytes;
};

// Kept in three groups because Ogg wants the first pages of all streams before any other page, and
// the remaining headers before the data.
struct Pages {
    std::vector<std::string> first;   // beginning-of-stream pages
    std::vector<std::string> headers; // the rest of the headers
    std::vector<Page> data;
};

// Copies the page, whose header and body point into libogg's own buffers that later calls reuse.
std::string PageBytes(const ogg_page& page) {
    std::string out(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    return out;
}

// Without flush a partly filled page stays in the stream to collect more packets; with it the
// remainder is forced out, as the end of a stream needs.
template <class TimeOf>
void TakePages(ogg_stream_state& os, bool flush, std::vector<Page>& out, TimeOf timeOf) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page))
        out.push_back({timeOf(ogg_page_granulepos(&page)), PageBytes(page)});
}

// Three headers: the first alone on the stream's first page.
void TakeHeaderPages(ogg_stream_state& os, ogg_packet* headers, int count, Pages& pages) {
    ogg_page page;
    for (int i = 0; i < count; ++i) {
        ogg_stream_packetin(&os, &headers[i]);
        if (i == 0 && ogg_stream_flush(&os, &page))
            pages.first.push_back(PageBytes(page));
    }
    // Empties the stream, so that the first data packet begins on a fresh page.
    while (ogg_stream_flush(&os, &page))
        pages.headers.push_back(PageBytes(page));
}

struct Rgb {
    int r, g, b;
};

// Studio-range BT.601, as the movie player's shader expects.
Yuv FromRgb(Rgb c) {
    // The half added before the cast rounds to the nearest value.
    const auto clamp = [](double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
    // White comes out as 235, 128, 128 and black as 16, 128, 128.
    const double y = 16.0 + (65.738 * c.r + 129.057 * c.g + 25.064 * c.b) / 256.0;
    const double u = 128.0 + (-37.945 * c.r - 74.494 * c.g + 112.439 * c.b) / 256.0;
    const double v = 128.0 + (112.439 * c.r - 94.154 * c.g - 18.285 * c.b) / 256.0;
    return {clamp(y), clamp(u), clamp(v)};
}

// Goes from a at t = 0 to b at t = 1, dropping fractions: 110 to 250 at 0.5 gives 180. The callers
// keep t within that range.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}

// The story's picture, in fractions of its size so that any size draws the
// same scene: sky over wooded hills, the lake, a sandy shore and the
// meadow, the tent with its fire, and the two hosts walking in.
constexpr double kHills = 0.36, kLake = 0.46, kShore = 0.68, kMeadow = 0.74;

// A host: head, body in the host's colour, legs that step while walking.
bool HostPixel(int x, int y, int centre, int feet, int unit, bool stepping, int frame, Rgb body, Rgb& out) {
    // Measured upward from the feet: with unit 3 and feet at 126 the head is centred on 93 with
    // radius 6, the body covers rows 99 to 113 and the legs 114 to 126. The colour is written only
    // when the pixel is hit.
    const int dx = x - centre;
    const int head = feet - 11 * unit;
    if ((dx * dx + (y - head) * (y - head)) <= 2 * unit * 2 * unit) {
        out = {236, 196, 160};
        return true;
    }
    if (y >= head + 2 * unit && y < feet - 4 * unit && std::abs(dx) <= 2 * unit) {
        out = body;
        return true;
    }
    if (y >= feet - 4 * unit && y <= feet) {
        const int stride = stepping ? ((frame / 2) % 2 == 0 ? unit : -unit) : 0;
        // The stride flips every two frames: at +unit both legs meet in the middle, at -unit they
        // stand two units out on either side. A standing host has them one unit out.
        const int legs[2] = {-unit + stride, unit - stride};
        for (int leg : legs)
            if (std::abs(dx - leg) * 2 <= unit) {
                out = {70, 52, 40};
                return true;
            }
    }
    return false;
}

// Tests from the nearest thing to the farthest and returns at the first hit, so the order of the
// tests decides what covers what.
Yuv StoryPixel(const MovieSpec& spec, int frame, int x, int y) {
    const int w = spec.width, h = spec.height;
    const double fy = static_cast<double>(y) / h, fx = static_cast<double>(x) / w;
    const int unit = std::max(1, h / 48);
    const StoryPlaces at = StoryPlacesAt(frame, spec);
    const int feet = static_cast<int>(h * 0.88);
    Rgb out{};
    // Serves both hosts and ends as StoryPlacesAt brings them to their places: of 40 frames, frame
    // 29 is the first with still legs. The second host is given frame + 1 so that the two do not
    // step in unison.
    const bool miraWalks = frame + 1 < spec.frames * 3 / 4;
    if (HostPixel(x, y, at.mira, feet, unit, miraWalks, frame, {200, 50, 60}, out) ||
        HostPixel(x, y, at.tomas, feet, unit, miraWalks, frame + 1, {50, 90, 190}, out))
        return FromRgb(out);
    // The tent: an orange triangle on the meadow, its door dark.
    const int tentBase = static_cast<int>(h * 0.84), tentTop = static_cast<int>(h * 0.6);
    const int half = (tentBase - tentTop) * 7 / 10;
    if (y >= tentTop && y <= tentBase) {
        // Widens evenly from nothing at the top to half at the base; the lower bound of 1 avoids
        // dividing by zero in a very low picture.
        const int reach = half * (y - tentTop) / std::max(1, tentBase - tentTop);
        const int dx = std::abs(x - at.tent);
        if (dx <= reach)
            return FromRgb(dx * 3 <= reach && y > (tentTop + tentBase) / 2 ? Rgb{90, 40, 20} : Rgb{235, 130, 40});
    }
    // The fire beside it flickers.
    const int fireX = at.tent + half + 4 * unit, fireY = tentBase;
    // The remainder runs through 0, 1, 2, so with unit 3 the flame size repeats 7, 8, 10.
    const int flame = 2 * unit + (frame * 7 % 3) * unit / 2 + 1;
    // Twice as high as its size, and narrowing to a point at the top.
    if (y <= fireY && y > fireY - 2 * flame && std::abs(x - fireX) * 2 <= flame - (fireY - y) / 2)
        return FromRgb(fireY - y < flame / 2 ? Rgb{250, 210, 60} : Rgb{240, 110, 30});
    if (fy < kHills) {
        // A warm sky going pale towards the hills.
        return FromRgb(Mix({110, 160, 225}, {250, 215, 170}, fy / kHills));
    }
    // Runs between 0.32 and 0.38 of the height. Rows above kHills are already sky, so the crest
    // shows only from 0.36 down; the sky left above it keeps the gradient's last colour, which
    // avoids a seam.
    const double ridge = kHills + 0.06 * (0.5 + 0.5 * std::sin(fx * 9.0)) - 0.04;
    if (fy < kLake) {
        if (fy < ridge)
            return FromRgb(Mix({110, 160, 225}, {250, 215, 170}, 1.0));
        return FromRgb(Mix({40, 95, 60}, {30, 70, 50}, (fy - ridge) / (kLake - ridge + 1e-9)));
    }
    if (fy < kShore) {
        // The lake, its ripples drifting with the frames.
        const bool ripple = ((x + frame * 2 + (y % 7) * 5) % 23) < 3 && (y % 4) == 0;
        // Ripples are dashes three pixels long, 23 apart, on every fourth row, moving two pixels
        // left a frame.
        return FromRgb(ripple ? Rgb{170, 210, 240} : Mix({60, 120, 190}, {40, 90, 160}, (fy - kLake) / (kShore - kLake)));
    }
    if (fy < kMeadow)
        return FromRgb({225, 205, 150});
    // One pixel in eleven of a row is darker; the frame number plays no part, so the grass stands
    // still.
    return FromRgb(((x * 13 + y * 7) % 11) == 0 ? Rgb{70, 150, 60} : Rgb{90, 170, 70});
}

Yuv PixelAt(const MovieSpec& spec, int frame, int x, int y) {
    if (spec.pattern == Pattern::kStory)
        return StoryPixel(spec, frame, x, y);
    const int bar = std::min(3, x * 4 / std::max(spec.width, 1));
    if (spec.pattern == Pattern::kAlphaRamp) {
        static constexpr uint8_t kRamp[4] = {16, 80, 160, 235};
        return {kRamp[bar], 128, 128};
    }
    // The upper half holds still bars, the lower half a plain band on which only the marker moves.
    if (y < spec.height / 2)
        return kBars[bar];
    const int mx = MarkerX(frame, spec.width);
    const int my = spec.height / 2 + 16;
    if (x >= mx && x < mx + kMarkerSide && y >= my && y < my + kMarkerSide)
        return kMarker;
    return kBand;
}

bool EncodeVideo(const MovieSpec& spec, Pages& pages) {
    th_info info;
    th_info_init(&info);
    // Theora codes whole blocks of 16, so the frame is rounded up (100 becomes 112) while the
    // picture size keeps what is to be shown.
    info.frame_width = static_cast<uint32_t>((spec.width + 15) & ~15);
    info.frame_height = static_cast<uint32_t>((spec.height + 15) & ~15);
    info.pic_width = static_cast<uint32_t>(spec.width);
    info.pic_height = static_cast<uint32_t>(spec.height);
    info.fps_numerator = static_cast<uint32_t>(spec.fps);
    info.fps_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.quality = spec.quality;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        th_info_clear(&info);
        return false;
    }
    ogg_stream_state os;
    ogg_stream_init(&os, spec.serial);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet headers[3];
    std::vector<std::vector<unsigned char>> kept;
    int count = 0;
    ogg_packet packet;
    while (count < 3 && th_encode_flushheader(encoder, &comment, &packet) > 0) {
        // The encoder reuses its packet memory: keep a copy until paged.
        kept.emplace_back(packet.packet, packet.packet + packet.bytes);
        headers[count] = packet;
        // Stays valid as kept grows, because moving the inner vectors does not move their bytes.
        headers[count].packet = kept.back().data();
        ++count;
    }
    TakeHeaderPages(os, headers, count, pages);

    const uint32_t w = info.frame_width, h = info.frame_height;
    std::vector<uint8_t> planes[3] = {std::vector<uint8_t>(w * h), std::vector<uint8_t>(w * h / 4),
                                      std::vector<uint8_t>(w * h / 4)};
    auto timeOf = [encoder](ogg_int64_t granule) { return granule < 0 ? 0.0 : th_granule_time(encoder, granule); };
    for (int frame = 0; frame < spec.frames; ++frame) {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // Pixels in the padding repeat the picture's last column or row.
                const Yuv p = PixelAt(spec, frame, static_cast<int>(std::min<uint32_t>(x, spec.width - 1)),
                                      static_cast<int>(std::min<uint32_t>(y, spec.height - 1)));
                planes[0][y * w + x] = p.y;
                // Colour is stored at half size each way, taken from the top left pixel of each
                // two by two group.
                if ((x & 1) == 0 && (y & 1) == 0) {
                    planes[1][(y / 2) * (w / 2) + x / 2] = p.u;
                    planes[2][(y / 2) * (w / 2) + x / 2] = p.v;
                }
            }
        th_ycbcr_buffer buffer;
        for (int i = 0; i < 3; ++i) {
            buffer[i].width = static_cast<int>(i == 0 ? w : w / 2);
            buffer[i].height = static_cast<int>(i == 0 ? h : h / 2);
            buffer[i].stride = buffer[i].width;
            buffer[i].data = planes[i].data();
        }
        th_encode_ycbcr_in(encoder, buffer);
        // The flag on the last frame lets the encoder mark its packet as the end of the stream.
        while (th_encode_packetout(encoder, frame + 1 == spec.frames, &packet) > 0) {
            ogg_stream_packetin(&os, &packet);
            TakePages(os, false, pages.data, timeOf);
        }
    }
    // Must come before th_encode_free, since timeOf still asks the encoder.
    TakePages(os, true, pages.data, timeOf);
    ogg_stream_clear(&os);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return true;
}

// The identification header (the first page's only packet) holds the rate
// 12 bytes in, little-endian.
void ClaimRate(ogg_page& page, long rate) {
    if (rate == 0 || page.body_len < 16)
        return;
    for (int i = 0; i < 4; ++i)
        page.body[12 + i] = static_cast<unsigned char>(static_cast<unsigned long>(rate) >> (8 * i));
    // The checksum covers the body, so without this a reader would reject the changed page.
    ogg_page_checksum_set(&page);
}

// The sound is an Ogg Vorbis file of its own (made by the sound fixtures),
// taken apart into its pages.
bool EncodeAudio(const MovieSpec& spec, Pages& pages) {
    const std::vector<int16_t> tone =
        soundfix::Tone16(spec.audioRate, spec.channels, spec.audioSeconds, spec.toneHertz, 16383.0);
    // Ogg tells streams apart by serial number, so the sound takes the one after the picture's.
    const std::string ogg = soundfix::EncodeOgg(tone, spec.channels, spec.audioRate, 0.6f, spec.serial + 1);
    if (ogg.empty())
        return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    std::copy(ogg.begin(), ogg.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_page page;
    double time = 0.0;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        const ogg_int64_t granule = ogg_page_granulepos(&page);
        // Sorted by granule position: the remaining Vorbis headers carry 0, sound data a sample
        // count.
        if (ogg_page_bos(&page)) {
            ClaimRate(page, spec.claimedAudioRate);
            pages.first.push_back(PageBytes(page));
        }
        else if (granule == 0)
            pages.headers.push_back(PageBytes(page));
        else {
            // A page on which no packet ends has position -1 and keeps the time of the page
            // before. The true rate is used here, not the claimed one.
            if (granule > 0)
                time = static_cast<double>(granule) / spec.audioRate;
            pages.data.push_back({time, PageBytes(page)});
        }
    }
    ogg_sync_clear(&sync);
    return true;
}

} // namespace

MovieSpec StoryMovieSpec() {
    MovieSpec spec;
    spec.width = 192;
    spec.height = 144;
    spec.fps = 10;
    // At 10 frames a second this lasts 4 s, the same as the sound; change them together.
    spec.frames = 40;
    spec.audioSeconds = 4.0;
    spec.toneHertz = 262.0;
    spec.pattern = Pattern::kStory;
    spec.quality = 40;
    return spec;
}

StoryPlaces StoryPlacesAt(int frame, const MovieSpec& spec) {
    // The hosts walk in over the first three quarters and then stand on
    // either side of the tent.
    const int walk = std::max(1, spec.frames * 3 / 4 - 1);
    const double t = std::clamp(static_cast<double>(frame) / walk, 0.0, 1.0);
    // For a width of 192 the tent stands at 96, one host goes from -19 to 58 and the other from
    // 211 to 134, both starting out of sight.
    const int tent = spec.width / 2;
    const int gap = spec.width / 5;
    const int from = spec.width / 10;
    const int mira = static_cast<int>(-from + (tent - gap + from) * t);
    const int tomas = static_cast<int>(spec.width + from - (spec.width + from - tent - gap) * t);
    return {mira, tomas, tent};
}

int MarkerX(int frame, int width) {
    // Keeps the whole marker inside the picture as it wraps; a picture no wider than the marker
    // holds it at 0.
    const int span = std::max(width - kMarkerSide, 1);
    return (frame * 8) % span;
}

std::string MakeMovie(const MovieSpec& spec) {
    // Sizes matter only with frames to draw, so a spec for sound alone may leave them at zero.
    if (spec.frames > 0 && (spec.width <= 0 || spec.height <= 0 || spec.fps <= 0))
        return {};
    Pages video, audio;
    if (spec.frames > 0 && !EncodeVideo(spec, video))
        return {};
    if (spec.audioSeconds > 0.0 && !EncodeAudio(spec, audio))
        return {};
    std::string out;
    for (const Pages* p : {&video, &audio})
        for (const std::string& page : p->first)
            out += page;
    for (const Pages* p : {&video, &audio})
        for (const std::string& page : p->headers)
            out += page;
    std::vector<Page> data = video.data;
    data.insert(data.end(), audio.data.begin(), audio.data.end());
    // Has to be stable: pages of equal time keep their order within a stream, and the picture's go
    // before the sound's.
    std::stable_sort(data.begin(), data.end(), [](const Page& a, const Page& b) { return a.time < b.time; });
    for (const Page& page : data)
        out += page.bytes;
    return out;
}

} // namespace moviefix
