#include "tools/moviefix/MovieFixtures.h"

#include "tools/soundfix/SoundFixtures.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <vector>

namespace moviefix {
namespace {

struct Page {
    double time = 0.0;
    std::string bytes;
};

struct Pages {
    std::vector<std::string> first;   // beginning-of-stream pages
    std::vector<std::string> headers; // the rest of the headers
    std::vector<Page> data;
};

std::string PageBytes(const ogg_page& page) {
    std::string out(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    return out;
}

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
    while (ogg_stream_flush(&os, &page))
        pages.headers.push_back(PageBytes(page));
}

Yuv PixelAt(const MovieSpec& spec, int frame, int x, int y) {
    const int bar = std::min(3, x * 4 / std::max(spec.width, 1));
    if (spec.pattern == Pattern::kAlphaRamp) {
        static constexpr uint8_t kRamp[4] = {16, 80, 160, 235};
        return {kRamp[bar], 128, 128};
    }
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
                const Yuv p = PixelAt(spec, frame, static_cast<int>(std::min<uint32_t>(x, spec.width - 1)),
                                      static_cast<int>(std::min<uint32_t>(y, spec.height - 1)));
                planes[0][y * w + x] = p.y;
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
        while (th_encode_packetout(encoder, frame + 1 == spec.frames, &packet) > 0) {
            ogg_stream_packetin(&os, &packet);
            TakePages(os, false, pages.data, timeOf);
        }
    }
    TakePages(os, true, pages.data, timeOf);
    ogg_stream_clear(&os);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return true;
}

// The sound is an Ogg Vorbis file of its own (made by the sound fixtures),
// taken apart into its pages.
bool EncodeAudio(const MovieSpec& spec, Pages& pages) {
    const std::vector<int16_t> tone =
        soundfix::Tone16(spec.audioRate, spec.channels, spec.audioSeconds, spec.toneHertz, 16383.0);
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
        if (ogg_page_bos(&page))
            pages.first.push_back(PageBytes(page));
        else if (granule == 0)
            pages.headers.push_back(PageBytes(page));
        else {
            if (granule > 0)
                time = static_cast<double>(granule) / spec.audioRate;
            pages.data.push_back({time, PageBytes(page)});
        }
    }
    ogg_sync_clear(&sync);
    return true;
}

} // namespace

int MarkerX(int frame, int width) {
    const int span = std::max(width - kMarkerSide, 1);
    return (frame * 8) % span;
}

std::string MakeMovie(const MovieSpec& spec) {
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
    std::stable_sort(data.begin(), data.end(), [](const Page& a, const Page& b) { return a.time < b.time; });
    for (const Page& page : data)
        out += page.bytes;
    return out;
}

} // namespace moviefix
