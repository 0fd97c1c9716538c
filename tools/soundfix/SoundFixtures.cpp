/*
 * Builds WAV and Ogg Vorbis files in memory and returns them as byte strings. Tone16 makes
 * interleaved samples; Pcm16Bytes turns them into the little-endian bytes that MakeWav wraps in
 * chunks, while EncodeOgg takes the samples themselves. The functions share no state, and integers
 * are split by shifts, so the WAV bytes do not depend on the host's byte order.
 */
#include "tools/soundfix/SoundFixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

namespace soundfix {

namespace {

// Takes the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Copies exactly four characters without looking for a terminator, so id needs at least four, as
// in "fmt " with its space.
void PutId(std::string& out, const char* id) { out.append(id, 4); }

} // namespace

// The frame count is rounded to the nearest: 0.5 s at 44100 gives 22050 frames, or 44100 values in
// stereo. The amplitude is in sample units and must stay within 32767 for the 16-bit cast to keep
// the value.
std::vector<int16_t> Tone16(int rate, int channels, double seconds, double hertz, double amplitude) {
    const size_t frames = static_cast<size_t>(std::lround(rate * seconds));
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        // The phase comes from the frame number rather than a running sum, so rounding errors do
        // not build up over a long tone.
        const double v = amplitude * std::sin(2.0 * M_PI * hertz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(std::lround(v));
    }
    return out;
}

std::string Pcm16Bytes(const std::vector<int16_t>& samples) {
    std::string out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples)
        Put16(out, static_cast<uint16_t>(s));
    return out;
}

// The header fields follow the layout, while the bytes after "data" are the pcm as given;
// overriding a size therefore changes what the file claims and not what it holds.
std::string MakeWav(const WavLayout& l, const std::string& pcm) {
    // Stereo at 16 bits and 44100 gives a block of 4 bytes and 176400 bytes per second.
    const uint32_t block = l.blockAlign >= 0 ? static_cast<uint32_t>(l.blockAlign) : l.channels * l.bits / 8u;
    const uint32_t avg = l.avgBytesPerSec >= 0 ? static_cast<uint32_t>(l.avgBytesPerSec) : l.rate * block;
    std::string body;
    PutId(body, l.formType);
    PutId(body, "fmt ");
    Put32(body, l.fmtSize);
    Put16(body, l.formatTag);
    Put16(body, l.channels);
    Put32(body, l.rate);
    Put32(body, avg);
    Put16(body, block);
    Put16(body, l.bits);
    // The fields above fill 16 bytes; a larger fmtSize is made true by zeros, two of them for 18.
    for (uint32_t i = 16; i < l.fmtSize; ++i)
        body.push_back('\0');
    if (l.listChunk) {
        // 4 + 4 + 4 + 8 bytes of INFO text: "data" stays word-aligned.
        PutId(body, "LIST");
        Put32(body, 20);
        PutId(body, "INFO");
        PutId(body, "INAM");
        Put32(body, 8);
        body.append("tone\0\0\0\0", 8);
    }
    PutId(body, "data");
    Put32(body, l.dataSize >= 0 ? static_cast<uint32_t>(l.dataSize) : static_cast<uint32_t>(pcm.size()));
    body += pcm;
    std::string out;
    PutId(out, l.riffId);
    // The RIFF size counts what follows it, starting with the form type, which is why body is
    // built first. With the defaults and 100 bytes of pcm that is 4 + 24 + 8 + 100 = 136, in a
    // file of 144.
    Put32(out, l.riffSize >= 0 ? static_cast<uint32_t>(l.riffSize) : static_cast<uint32_t>(body.size()));
    return out + body;
}

// Samples go into the analysis buffer, come out as blocks, are coded into packets and are gathered
// into Ogg pages that are appended to out.
std::string EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    std::string out;
    ogg_page page;
    // Forced, it also writes a page that is not full yet; otherwise libogg hands out a page only
    // when enough data has gathered.
    auto flushPages = [&](bool force) {
        while (force ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    // Vorbis wants the audio to begin on a fresh page, so the three header packets are flushed out
    // first.
    flushPages(true);

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t chunk = 1024;
    // The <= gives one more pass with n = 0, which signals the end of the stream: 2500 frames go
    // in as 1024, 1024, 452 and 0.
    for (size_t done = 0; done <= frames;) {
        const size_t n = std::min(chunk, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            // Splits the interleaved samples by channel and scales them to -1.0 up to just below
            // 1.0; 16384 becomes 0.5.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0 marks the end
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&os, &packet);
                flushPages(false);
            }
        }
        if (n == 0)
            break;
        done += n;
    }
    flushPages(true);

    // The block and the analysis state go before info, which the analysis state refers to.
    ogg_stream_clear(&os);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace soundfix
