/*
 * Checks the movie decoder and its PCM converter on movies generated in memory. A test wraps the
 * bytes of a movie in DecoderOver, then drains the picture with PlayPicture or the sound with
 * ReadSound and compares frame numbers, pixels or samples. Odd movies are made from a good one:
 * OggPages locates the pages, WithVideoGranule and WithFrameRate overwrite a field, and Reseal
 * recomputes the checksum, so that the decoder meets the odd value and not merely a corrupt page.
 * The position is kept in the playback state or read cursor, so one decoder can serve several of
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/MemoryStream.h"
#include "engine/movie/MovieDecoder.h"
#include "engine/movie/PcmConverter.h"
#include "tests/engine/movie/MovieTestSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace movietest;

namespace {

struct DecoderOver {
    explicit DecoderOver(const std::string& bytes)
        : stream(bytes.data(), static_cast<uint32_t>(bytes.size())), decoder(stream) {}
    // The order of these two members matters: members are built in the order they are declared, so
    // the stream exists when the decoder is constructed on it, and it is destroyed after the
    // decoder.
    cMemoryStream stream;
    cMovieDecoder decoder;
};

// Every frame, stepping the clock by one frame time; answers the frames shown, in order.
std::vector<int64_t> PlayPicture(cMovieDecoder& decoder, MemoryTarget& target, double step) {
    cOwnedPtr<cMoviePlayback> state = decoder.CreateState();
    std::vector<int64_t> shown;
    // The cap turns a playback that does not end into a failed expectation instead of a hang. The
    // standard movie's 20 frames at 10 a second need about 40 rounds at a step of 0.05.
    for (int i = 0; i < 1000 && decoder.IsPlaying(*state); ++i) {
        decoder.DecodeFrame(*state, target);
        const cTheoraStream* video = state->tracks->GetVideo();
        // Steps shorter than a frame show the same frame again, which adds no entry. A step back
        // to an earlier frame does add one, so callers can see it in the result.
        if (video && (shown.empty() || shown.back() != video->GetShownFrame()))
            shown.push_back(video->GetShownFrame());
        // The clock moves only after the decode, so the first round runs at time zero and frame 0
        // gets its turn.
        decoder.Advance(*state, step);
    }
    // This fails when the loop was left through its cap.
    EXPECT_FALSE(decoder.IsPlaying(*state)) << "the picture must end";
    return shown;
}

// The whole sound track in requests of 'chunk' bytes, as 16-bit samples.
std::vector<int16_t> ReadSound(cMovieDecoder& decoder, size_t chunk) {
    // A cursor of its own for each call: a second call on the same decoder reads the track from
    // the beginning again.
    cOwnedPtr<cSoundReadCursor> cursor = decoder.CreateCursor();
    decoder.Rewind(*cursor);
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> buffer(chunk);
    for (int i = 0; i < 10000000 && !cursor->ended; ++i) {
        const size_t got = decoder.Read(*cursor, buffer.data(), chunk);
        // A read may deliver less than it was asked for. Only the first 'got' bytes are new; what
        // follows them in the buffer is left over from earlier reads.
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got));
        // A read of nothing leaves the loop even if the cursor has not ended, and the expectation
        // below then reports it.
        if (got == 0)
            break;
    }
    EXPECT_TRUE(cursor->ended) << "the sound must end";
    // An odd last byte would be dropped by the division. The copy is skipped for an empty track,
    // whose data pointers may be null.
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The Ogg page checksum: CRC-32, polynomial 04C11DB7, no reflection, over
// the page with its own checksum field zeroed.
uint32_t OggChecksum(const std::string& page) {
    uint32_t crc = 0;
    // The loop variable is unsigned char because a plain char of 0x80 or more may be negative and
    // would spread its sign over the upper bits of the register.
    for (unsigned char byte : page) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        // Each byte enters at the top of the register and is worked off from its highest bit: when
        // a set bit is shifted out, the polynomial is folded in.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Where a page lies in the file, as an offset and a length in bytes that includes its header, with
// the two header fields the tests select by.
struct OggPage {
    size_t at, size;
    uint32_t serial;
    int64_t granule;
};

// Walks from page to page by their computed sizes. It stops where fewer than the 27 bytes of a
// fixed header remain or where the "OggS" mark is absent, so input that does not start with a page
// gives an empty list.
std::vector<OggPage> OggPages(const std::string& bytes) {
    std::vector<OggPage> pages;
    for (size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;) {
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
        // Byte 26 is the number of segments, and one length byte for each follows the fixed
        // header. Two segments of 255 and 10 bytes make a page of 27 + 2 + 265 = 294 bytes.
        size_t size = 27 + byte(26);
        for (int i = 0; i < byte(26); ++i)
            size += byte(27 + i);
        int64_t granule = 0;
        // The granule is little-endian in bytes 6 to 13, so the loop starts at the highest byte
        // and shifts the others in below it.
        for (int i = 7; i >= 0; --i)
            granule = granule << 8 | byte(6 + i);
        // The top byte is widened to unsigned before its shift, since a value of 128 or more moved
        // up 24 bits does not fit a signed int.
        const uint32_t serial = byte(14) | byte(15) << 8 | byte(16) << 16 | static_cast<uint32_t>(byte(17)) << 24;
        pages.push_back({at, size, serial, granule});
        at += size;
    }
    return pages;
}

// Puts the checksum of the page back after its bytes were changed.
void Reseal(std::string& bytes, const OggPage& page) {
    // The checksum is defined over a page whose own four checksum bytes are zero, so the old value
    // has to be cleared before the sum is taken.
    std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(page.at + 22), 4, '\0');
    const uint32_t crc = OggChecksum(bytes.substr(page.at, page.size));
    for (int i = 0; i < 4; ++i)
        bytes[page.at + 22 + i] = static_cast<char>(crc >> (8 * i));
}

// The video pages after the headers that carry a granule.
std::vector<OggPage> VideoDataPages(const std::string& bytes) {
    std::vector<OggPage> pages;
    // Serial 7000 selects the video stream of the generated movies. Asking for a granule above
    // zero passes over the header pages, which carry 0, and pages on which no packet ends, which
    // carry -1.
    for (const OggPage& page : OggPages(bytes))
        if (page.serial == 7000 && page.granule > 0)
            pages.push_back(page);
    return pages;
}

// The n-th of them (from the end when negative), stamped anew.
std::string WithVideoGranule(const std::string& movie, int n, int64_t granule) {
    std::string bytes = movie;
    const std::vector<OggPage> pages = VideoDataPages(bytes);
    // With three pages, n = -1 gives index 2, the last one, and n = -4 gives -1, which is out of
    // range.
    const int at = n < 0 ? static_cast<int>(pages.size()) + n : n;
    if (at < 0 || at >= static_cast<int>(pages.size())) {
        // The failure is recorded without leaving the test, as a fatal assertion cannot be used in
        // a function that returns a value. The caller gets the movie unchanged.
        ADD_FAILURE() << "no video page " << n << " of " << pages.size();
        return bytes;
    }
    // The stamp goes back in the byte order OggPages reads it in, lowest byte first. The cast to
    // unsigned makes the shift independent of the sign.
    for (int i = 0; i < 8; ++i)
        bytes[pages[at].at + 6 + i] = static_cast<char>(static_cast<uint64_t>(granule) >> (8 * i));
    Reseal(bytes, pages[at]);
    return bytes;
}

// Finds the page whose body opens with the Theora identification header, overwrites the frame rate
// there and reseals that page; the rest of the movie stays as it was.
std::string WithFrameRate(const std::string& movie, uint32_t numerator, uint32_t denominator) {
    std::string bytes = movie;
    for (const OggPage& page : OggPages(bytes)) {
        // The body starts behind the 27 fixed bytes and the segment table, which has one byte for
        // each segment counted in byte 26.
        const size_t body = page.at + 27 + static_cast<uint8_t>(bytes[page.at + 26]);
        if (bytes.compare(body, 7, "\x80theora") != 0)
            continue;
        // The identification header: the rate's numerator and denominator,
        // big-endian, 22 bytes in.
        for (int i = 0; i < 4; ++i) {
            bytes[body + 22 + i] = static_cast<char>(numerator >> (24 - 8 * i));
            bytes[body + 26 + i] = static_cast<char>(denominator >> (24 - 8 * i));
        }
        Reseal(bytes, page);
        // One header sets the rate for the whole stream, so the search ends at the first match.
        return bytes;
    }
    ADD_FAILURE() << "no identification header";
    return bytes;
}

// Picks the left channel out of interleaved stereo: {1, 2, 3, 4} gives {1, 3}. The size of the
// result is therefore the number of stereo frames.
std::vector<int16_t> Left(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> left;
    for (size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

TEST(MovieColour, ConversionOfSinglePixelsByMode) {
    struct Case {
        uint8_t y, u, v;
        eFrameMode mode;
        uint32_t before, after;
    };
    // Luma runs from 16 for black to 235 for white, and 128 is neutral chroma. The 'before' value
    // shows what each mode leaves alone: kColourKeepAlpha keeps the alpha 0x40, and kAlphaOnly
    // keeps the colour 123456 and ignores chroma. Luma outside the range clamps, so 0 acts as 16
    // and 255 as 235.
    const Case cases[] = {
        {16, 128, 128, eFrameMode::kColourOpaque, 0x12345678u, 0xFF000000u},
        {235, 128, 128, eFrameMode::kColourOpaque, 0x12345678u, 0xFFFFFFFFu},
        {235, 128, 128, eFrameMode::kColourKeepAlpha, 0x40000000u, 0x40FFFFFFu},
        {81, 90, 240, eFrameMode::kColourOpaque, 0, 0xFFFE0000u},  // red clamps green and blue at 0
        {41, 240, 110, eFrameMode::kColourOpaque, 0, 0xFF0001FEu}, // blue
        {16, 0, 0, eFrameMode::kAlphaOnly, 0xFF123456u, 0x00123456u},
        {0, 0, 0, eFrameMode::kAlphaOnly, 0xFF123456u, 0x00123456u},
        {125, 0, 0, eFrameMode::kAlphaOnly, 0x00123456u, 0x7E123456u}, // 255 x 109 / 219, truncated
        {235, 0, 0, eFrameMode::kAlphaOnly, 0x00123456u, 0xFF123456u},
        {255, 0, 0, eFrameMode::kAlphaOnly, 0x00123456u, 0xFF123456u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Y'UV " << int(c.y) << " " << int(c.u) << " " << int(c.v) << " mode "
                                        << int(c.mode));
        cYuvPicture picture;
        // Chroma is as large as luma here, one sample each, so no neighbouring pixel can influence
        // the result.
        picture.planes[0] = {&c.y, 1, 1, 1};
        picture.planes[1] = {&c.u, 1, 1, 1};
        picture.planes[2] = {&c.v, 1, 1, 1};
        MemoryTarget target(1, 1, c.before);
        ASSERT_TRUE(ConvertYuvFrame(picture, target.Lock(), c.mode));
        EXPECT_EQ(target.At(0, 0), c.after) << std::hex << target.At(0, 0);
    }
}

TEST(MovieColour, MalformedPicturesConvertNothing) {
    // Sixteen bytes cover the largest plane in the table, 4 x 4, so even a picture accepted by
    // mistake would be read within the arrays.
    const uint8_t luma[16] = {};
    const uint8_t chroma[16] = {};
    struct Case {
        const char* what;
        cYuvPlane y, u, v;
    };
    // Each row departs in one respect from a valid picture of 4 x 4 luma with two equal 2 x 2
    // chroma planes.
    const Case cases[] = {
        {"no luma", {nullptr, 4, 4, 4}, {chroma, 2, 2, 2}, {chroma, 2, 2, 2}},
        {"no chroma", {luma, 4, 4, 4}, {nullptr, 2, 2, 2}, {chroma, 2, 2, 2}},
        {"chroma wider than luma", {luma, 4, 2, 2}, {chroma, 4, 4, 4}, {chroma, 4, 4, 4}},
        {"empty chroma", {luma, 4, 4, 4}, {chroma, 0, 0, 0}, {chroma, 0, 0, 0}},
        {"chroma planes differ", {luma, 4, 4, 4}, {chroma, 2, 2, 2}, {chroma, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cYuvPicture picture;
        picture.planes[0] = c.y;
        picture.planes[1] = c.u;
        picture.planes[2] = c.v;
        MemoryTarget target(4, 4);
        EXPECT_FALSE(ConvertYuvFrame(picture, target.Lock(), eFrameMode::kColourOpaque));
        // The target was created without a fill colour and still holds its initial value, which
        // shows that the refusal came before anything was written.
        EXPECT_EQ(target.At(0, 0), 0xFFFF00FFu);
    }
}

TEST(MovieDecoder, DecodesEveryFrameOfTheGeneratedMovie) {
    DecoderOver movie(StandardMovie());
    cMovieDecoder& decoder = movie.decoder;
    ASSERT_TRUE(decoder.HasVideo());
    EXPECT_TRUE(decoder.HasAudio());
    EXPECT_EQ(decoder.GetWidth(), 128u);
    EXPECT_EQ(decoder.GetHeight(), 96u);
    EXPECT_DOUBLE_EQ(decoder.GetFrameRate(), 10.0);
    MemoryTarget target(decoder.GetWidth(), decoder.GetHeight());
    // The standard movie has 20 frames, numbered from 0 to 19, and the comparison demands each of
    // them once and in order.
    std::vector<int64_t> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[i] = i;
    // Half-frame steps: every frame has its turn whatever the clock's rounding.
    EXPECT_EQ(PlayPicture(decoder, target, 0.05), expected);
    // The first playback took the video stream the decoder set up when it
    // looked at the file; a second one sets its own up: the same pictures.
    MemoryTarget again(decoder.GetWidth(), decoder.GetHeight());
    EXPECT_EQ(PlayPicture(decoder, again, 0.05), expected);
    // A target holds the picture converted last, so this compares frame 19 of both playbacks.
    EXPECT_EQ(again.pixels, target.pixels);
}

TEST(MovieDecoder, KnownPixelsOfThePatternAfterConversion) {
    DecoderOver movie(StandardMovie());
    cMovieDecoder& decoder = movie.decoder;
    MemoryTarget target(decoder.GetWidth(), decoder.GetHeight());
    cOwnedPtr<cMoviePlayback> state = decoder.CreateState();
    // The frames are visited in rising order because one state is used for all three and CatchUp
    // carries it forward.
    for (int frame : {0, 5, 13}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // The extra 0.05 aims at the middle of the frame's display time, where rounding cannot tip
        // the choice into a neighbour: frame 5 is sought at 0.55 s, between 0.5 and 0.6.
        decoder.CatchUp(*state, frame * 0.1 + 0.05);
        decoder.DecodeFrame(*state, target);
        ASSERT_EQ(state->tracks->GetVideo()->GetShownFrame(), frame);
        // The marker probes aim at the centre of the square, half a side in from its left and top
        // edges.
        const int markerX = moviefix::MarkerX(frame, 128) + moviefix::kMarkerSide / 2;
        const int markerY = 48 + 16 + moviefix::kMarkerSide / 2;
        struct Probe {
            const char* what;
            int x, y;
            int r, g, b;
        };
        // The four bars are 32 pixels wide, so x = 16, 48, 80 and 112 are their centres. The grey
        // probe stays half a picture width away from the square, wrapped round at 128.
        const Probe probes[] = {
            {"black bar", 16, 20, 0, 0, 0},          {"white bar", 48, 20, 255, 255, 255},
            {"red bar", 80, 20, 254, 0, 0},          {"blue bar", 112, 20, 0, 1, 254},
            {"grey band", (markerX + 64) % 128, 90, 128, 128, 128},
            {"moving square", markerX, markerY, 255, 255, 255},
        };
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.what);
            const uint32_t pixel = target.At(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y));
            // Alpha is compared exactly because an opaque conversion sets it. The colours have
            // been through lossy compression and get a tolerance of 8.
            EXPECT_EQ(Channel(pixel, 24), 255);
            EXPECT_NEAR(Channel(pixel, 16), p.r, 8);
            EXPECT_NEAR(Channel(pixel, 8), p.g, 8);
            EXPECT_NEAR(Channel(pixel, 0), p.b, 8);
        }
    }
}

TEST(MovieDecoder, AFrameIsConvertedOnlyWhenANewOneIsReady) {
    DecoderOver movie(StandardMovie());
    MemoryTarget target(128, 96);
    cOwnedPtr<cMoviePlayback> state = movie.decoder.CreateState();
    EXPECT_TRUE(movie.decoder.DecodeFrame(*state, target)); // frame 0 waits for its time
    // Every conversion locks the target once, so the lock count stands for the number of
    // conversions.
    EXPECT_EQ(target.locks, 1);
    movie.decoder.Advance(*state, 0.05);
    movie.decoder.DecodeFrame(*state, target);
    EXPECT_EQ(target.locks, 1) << "the same frame again must not touch the texture";
    // The clock reaches 0.15, past the 0.1 at which frame 1 takes over.
    movie.decoder.Advance(*state, 0.1);
    movie.decoder.DecodeFrame(*state, target);
    EXPECT_EQ(target.locks, 2);
}

TEST(MovieDecoder, SoundLengthAndToneAtEveryInputFormat) {
    struct Case {
        int rate, channels;
        double seconds, hertz;
    };
    // The rows cover a rate that needs no conversion, a mono track at half the output rate and a
    // rate above it. All of them must come out as 44100 Hz stereo.
    const Case cases[] = {{44100, 2, 2.0, 440.0}, {22050, 1, 1.5, 660.0}, {48000, 2, 1.0, 300.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        moviefix::MovieSpec spec;
        spec.audioRate = c.rate;
        spec.channels = c.channels;
        spec.audioSeconds = c.seconds;
        spec.toneHertz = c.hertz;
        spec.frames = 5;
        DecoderOver movie(moviefix::MakeMovie(spec));
        ASSERT_TRUE(movie.decoder.HasAudio());
        EXPECT_EQ(movie.decoder.GetFormat()->samplesPerSec, 44100u);
        EXPECT_EQ(movie.decoder.GetFormat()->channels, 2u);
        const std::vector<int16_t> left = Left(ReadSound(movie.decoder, 16384));
        EXPECT_NEAR(left.size() / 44100.0, c.seconds, 0.03);
        // Only the middle half of the track is measured, which keeps its start and end out of the
        // result.
        const size_t from = left.size() / 4, to = left.size() * 3 / 4;
        // The tone at 0.5 of full scale, nothing at an octave and a half away.
        EXPECT_NEAR(soundtest::ToneAmplitude(left, from, to, c.hertz), 16383.0, 1500.0);
        // A factor of 2.8 is about one and a half octaves: for the 440 Hz tone this listens at
        // 1232 Hz, where only noise from coding and resampling may remain.
        EXPECT_LT(soundtest::ToneAmplitude(left, from, to, c.hertz * 2.8), 300.0);
    }
}

TEST(MovieDecoder, SmallReadsKeepTheRestOfABlockForTheNextRequest) {
    DecoderOver movie(StandardMovie());
    const std::vector<int16_t> whole = ReadSound(movie.decoder, 65536);
    // Four bytes are one stereo frame, the smallest whole request, and 6 is not a multiple of it.
    // Such requests are far smaller than a decoded block, so any remainder that got lost would
    // change the samples.
    for (size_t chunk : {4u, 6u, 1000u}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(ReadSound(movie.decoder, chunk), whole);
    }
}

TEST(MovieDecoder, TwoPlaybacksOfOneMovieDecodeIndependently) {
    DecoderOver movie(StandardMovie());
    cOwnedPtr<cSoundReadCursor> a = movie.decoder.CreateCursor();
    cOwnedPtr<cSoundReadCursor> b = movie.decoder.CreateCursor();
    std::vector<uint8_t> opening(8192), first(8192), second(8192);
    // Two reads from the same cursor: 'opening' holds the first 8192 bytes and 'first' the 8192
    // after them.
    movie.decoder.Read(*a, opening.data(), opening.size());
    movie.decoder.Read(*a, first.data(), first.size());
    // b starts at the beginning although a has moved on.
    std::vector<uint8_t> fromStart(8192);
    movie.decoder.Read(*b, second.data(), second.size());
    // This cursor is created after the other two have read, and still has to start at the
    // beginning.
    cOwnedPtr<cSoundReadCursor> c = movie.decoder.CreateCursor();
    movie.decoder.Read(*c, fromStart.data(), fromStart.size());
    EXPECT_EQ(second, fromStart);
    // a took the streams the decoder set up when it looked at the file: they
    // start where streams set up afresh do.
    EXPECT_EQ(opening, fromStart);
    // Without this the equalities above would also hold for a decoder that kept returning the same
    // block.
    EXPECT_NE(first, fromStart);
    // The position counts stereo frames, not bytes: two reads of 8192 bytes at 4 bytes a frame
    // make 4096.
    EXPECT_EQ(movie.decoder.GetPosition(*a), 4096u);
}

TEST(MovieDecoder, ATrackMissingFromTheFileIsMissingFromTheDecoder) {
    moviefix::MovieSpec silent;
    // Zero seconds of sound, or zero frames, makes a movie without that track.
    silent.audioSeconds = 0.0;
    moviefix::MovieSpec blind;
    blind.frames = 0;
    DecoderOver noSound(moviefix::MakeMovie(silent));
    EXPECT_TRUE(noSound.decoder.HasVideo());
    EXPECT_FALSE(noSound.decoder.HasAudio());
    MemoryTarget picture(128, 96);
    EXPECT_EQ(PlayPicture(noSound.decoder, picture, 0.05).size(), 20u);
    DecoderOver noPicture(moviefix::MakeMovie(blind));
    EXPECT_FALSE(noPicture.decoder.HasVideo());
    EXPECT_TRUE(noPicture.decoder.HasAudio());
    MemoryTarget target(4, 4);
    cOwnedPtr<cMoviePlayback> state = noPicture.decoder.CreateState();
    // With no picture there is nothing to convert, and a picture playback counts as ended from the
    // start, so a loop like the one in PlayPicture does not run at all.
    EXPECT_FALSE(noPicture.decoder.DecodeFrame(*state, target));
    EXPECT_FALSE(noPicture.decoder.IsPlaying(*state));
}

TEST(MovieDecoder, AudioLongerThanVideoPlaysOnAndTheReverse) {
    moviefix::MovieSpec longSound;
    longSound.frames = 5;
    longSound.audioSeconds = 1.5;
    DecoderOver movie(moviefix::MakeMovie(longSound));
    // This state carries both tracks, so the movie counts as playing while either has data left.
    cOwnedPtr<cMoviePlayback> both = movie.decoder.CreateState(cMovieTracks::kBoth);
    MemoryTarget target(128, 96);
    // Five frames last 0.5 s, so at 1.0 the clock is well past the picture's end but still inside
    // the 1.5 s of sound.
    movie.decoder.Advance(*both, 1.0);
    movie.decoder.DecodeFrame(*both, target);
    movie.decoder.DecodeFrame(*both, target);
    EXPECT_FALSE(both->tracks->HasMoreVideo());
    EXPECT_TRUE(movie.decoder.IsPlaying(*both)) << "the sound still has data";
    // One request is enough to drain the sound: 1.5 s at 44100 frames of 4 bytes is 264600 bytes,
    // and the buffer holds 1048576.
    std::vector<uint8_t> buffer(1 << 20);
    // The playback state is itself the read cursor here, so the read moves the same sound track
    // that IsPlaying asks about.
    movie.decoder.Read(*both, buffer.data(), buffer.size());
    EXPECT_FALSE(movie.decoder.IsPlaying(*both));
}

TEST(MovieDecoder, OversizedFramesAreRefusedBeforeAnythingIsSized) {
    moviefix::MovieSpec wide;
    // Only the width is out of bounds. The area, 65792 pixels, is small, so the refusal has to
    // come from the length of a side.
    wide.width = 4112;
    wide.height = 16;
    wide.frames = 1;
    wide.audioSeconds = 0.0;
    wide.quality = 10;
    const std::string bytes = moviefix::MakeMovie(wide);
    ASSERT_FALSE(bytes.empty());
    // The capture has to exist before the decoder, which examines the file and logs its refusal
    // while it is constructed.
    test::LogCapture log;
    DecoderOver movie(bytes);
    EXPECT_FALSE(movie.decoder.HasVideo());
    EXPECT_TRUE(log.Contains("refused video of 4112 x 16"));
}

// Damaged and cut files end their playback with a log line, never a crash
// or an endless read.
TEST(MovieDecoder, DamagedAndTruncatedMoviesEndTheirPlayback) {
    const std::string& good = StandardMovie();
    // Changes one byte in 'every' from the offset 'from' on. XOR with a nonzero value alters
    // whatever byte it meets, so no chosen position is left as it was.
    auto flipped = [&](size_t from, size_t every) {
        std::string bytes = good;
        for (size_t i = from; i < bytes.size(); i += every)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool logs;
    };
    // 'logs' tells whether the decoder itself must report something. It stays silent when it finds
    // no stream at all, as with an empty file, and speaks up when a movie begins properly and then
    // breaks off.
    const Case cases[] = {
        {"empty", std::string(), false},
        {"not Ogg", std::string(5000, 'x'), false},
        {"cut in the headers", good.substr(0, 300), true},
        {"cut in the middle", good.substr(0, good.size() / 2), true},
        {"cut one byte short", good.substr(0, good.size() - 1), true},
        {"bytes flipped in the data", flipped(good.size() / 3, 97), true},
        // No page survives: no stream is found (the resource logs that).
        {"bytes flipped everywhere", flipped(0, 53), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        DecoderOver movie(c.bytes);
        // Size is 0 where no video was found, and the target is then made 1 x 1.
        MemoryTarget target(std::max(movie.decoder.GetWidth(), 1u), std::max(movie.decoder.GetHeight(), 1u));
        const std::vector<int64_t> shown = PlayPicture(movie.decoder, target, 0.1);
        EXPECT_LE(shown.size(), 20u);
        // The samples do not matter here: ReadSound itself expects the cursor to reach its end,
        // also where there is no sound to read.
        ReadSound(movie.decoder, 4096);
        EXPECT_EQ(log.Contains("Movie:"), c.logs);
    }
}

// Damage in the stamps: the playback still ends, and the frame shown never
// goes back.
TEST(MovieDecoder, FramesStampedFarAheadOrBackEndOrKeepTheirOrder) {
    // The sample's frames share one page: its stamp is the last frame's.
    const std::string& good = StandardMovie();
    // The cases below stamp page 0 and rely on it being the only one, so a change to the sample
    // must show up here first.
    ASSERT_EQ(VideoDataPages(good).size(), 1u);
    // A row with a null line asks nothing of the log. The wide type in the first row is needed
    // because 1 << 50 does not fit an int.
    const struct {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"a frame a lifetime ahead", WithVideoGranule(good, 0, int64_t{1} << 50), "a video frame stamped at"},
        {"a frame stamped back to the start", WithVideoGranule(good, 0, 1), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        DecoderOver movie(c.bytes);
        ASSERT_TRUE(movie.decoder.HasVideo());
        MemoryTarget target(movie.decoder.GetWidth(), movie.decoder.GetHeight());
        const std::vector<int64_t> shown = PlayPicture(movie.decoder, target, 0.1);
        // PlayPicture records every change of frame, so a step back would stand in the list as a
        // falling pair.
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << testing::PrintToString(shown);
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << testing::PrintToString(log.lines);
        }
    }
}

TEST(MovieDecoder, FrameRatesNoMoviePlaysAtAreRefused) {
    // The rows mark the slow limit from both sides: one frame in 11 seconds is refused, one in 10
    // accepted. 1000 a second is still accepted, and the largest value the 32-bit fields can hold
    // is refused in either place.
    const struct {
        uint32_t numerator, denominator;
        bool refused;
    } cases[] = {
        {1, 4294967295u, true}, {4294967295u, 1, true}, {1, 11, true},
        {1, 10, false}, {30000, 1001, false}, {1000, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        test::LogCapture log;
        DecoderOver movie(WithFrameRate(StandardMovie(), c.numerator, c.denominator));
        EXPECT_EQ(movie.decoder.HasVideo(), !c.refused);
        EXPECT_EQ(log.Contains("refused video of 128 x 96 at " + std::to_string(c.numerator) + "/" +
                               std::to_string(c.denominator)),
                  c.refused);
    }
}

// Libvorbis takes any rate from 1 Hz; below what sound cards play, each
// frame read would become thousands written.
TEST(MovieDecoder, SoundRatesNoCardPlaysAreRefused) {
    // 7999 with 8000, and 192000 with 192001, pin both ends of the accepted range, which includes
    // its limits.
    const struct {
        long rate;
        bool refused;
    } cases[] = {{1, true}, {7999, true}, {192001, true}, {8000, false}, {192000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        moviefix::MovieSpec spec;
        spec.audioRate = 8000;
        // The samples are made for 8000 Hz and only the claim varies, so the track has 0.5 x 8000
        // = 4000 frames in every row.
        spec.claimedAudioRate = c.rate;
        spec.audioSeconds = 0.5;
        spec.frames = 2;
        test::LogCapture log;
        DecoderOver movie(moviefix::MakeMovie(spec));
        EXPECT_EQ(movie.decoder.HasAudio(), !c.refused);
        EXPECT_EQ(log.Contains("refused audio of 2 channels at " + std::to_string(c.rate) + " Hz"), c.refused);
        // What is kept plays as long as it claims: 4000 frames at the claimed rate.
        const double frames = 4000.0 * cPcmConverter::kOutputRate / c.rate;
        // At a claim of 8000 Hz the 4000 frames become 22050 at an output of 44100 Hz, and at
        // 192000 Hz about 919. The tolerance is a tenth of that.
        if (!c.refused) {
            EXPECT_NEAR(Left(ReadSound(movie.decoder, 16384)).size(), frames, frames * 0.1);
        }
    }
}

// However slow a rate it is given, one block never becomes more than the
// slowest rate a movie may have would make of it.
TEST(PcmConverter, OutputOfOneBlockIsBoundedWhateverTheRate) {
    const std::vector<float> silence(1000, 0.0f);
    const float* planes[] = {silence.data()};
    // Without a bound, a rate of 1 Hz would turn each input frame into a whole second of output.
    for (uint32_t rate : {1u, 100u, cPcmConverter::kMinInputRate}) {
        SCOPED_TRACE(rate);
        std::vector<int16_t> out;
        cPcmConverter(1, rate).Convert(planes, silence.size(), out);
        // The output is interleaved stereo even for mono input, hence the halved size. The added 1
        // allows for a fraction of a frame.
        EXPECT_LE(out.size() / 2, silence.size() * cPcmConverter::kOutputRate / cPcmConverter::kMinInputRate + 1);
    }
}

TEST(PcmConverter, SamplesRoundAndClampLikeTheDecoderOutput) {
    struct Case {
        float in;
        int16_t out;
    };
    // The scale is 32767 with halves rounded upward: 0.5 gives 16383.5 and so 16384, while -0.5
    // gives -16383.5 and so -16383. Clamping uses the full 16-bit range, which is why -2.0 reaches
    // -32768 but -1.0 does not.
    const Case cases[] = {{0.0f, 0}, {1.0f, 32767}, {-1.0f, -32767}, {2.0f, 32767}, {-2.0f, -32768},
                          {0.5f, 16384}, {-0.5f, -16383}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(cPcmConverter::ToSample(c.in), c.out);
    }
}

TEST(PcmConverter, ResamplingAcrossBlocksMatchesOneBlock) {
    std::vector<float> mono(1000);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<float>(std::sin(i * 0.05) * 0.5);
    const float* whole[] = {mono.data()};
    std::vector<int16_t> once, split;
    cPcmConverter(1, 22050).Convert(whole, mono.size(), once);
    // One converter takes all the pieces, since it has to carry its place between input samples
    // from one call to the next. A new one for each piece would start afresh at every seam.
    cPcmConverter pieces(1, 22050);
    for (size_t at = 0; at < mono.size(); at += 77) {
        const float* part[] = {mono.data() + at};
        // 77 does not divide 1000: twelve full pieces make 924 samples and the last piece has only
        // 76.
        pieces.Convert(part, std::min<size_t>(77, mono.size() - at), split);
    }
    EXPECT_EQ(split, once);
    // From 22050 to 44100 Hz the length doubles, so 1000 samples become about 2000 frames.
    EXPECT_NEAR(static_cast<double>(once.size()) / 2, 2.0 * mono.size(), 2.0);
}

} // namespace
