/*
 * Checks how WAV and Ogg bytes held in memory become sound readers, and how those readers deliver
 * PCM. A test builds a byte string, wraps it in a stream and offers it to a format's probe,
 * directly, through the factory or by way of a sound resource, and gets back a reader or nothing.
 * The reader knows the format and size, while the loop flag, the end flag and the reading place go
 * with a cursor, so several cursors can share one reader. The fixture resets the engine's
 * singletons around a test, so tests that need the factory register the readers first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Archiver.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/sound/OggFormatReader.h"
#include "engine/sound/SoundFormatFactory.h"
#include "engine/sound/SoundFormatReader.h"
#include "engine/sound/SoundResource.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "engine/sound/WavFormatReader.h"
#include "tests/support/LogCapture.h"

using namespace soundtest;
using soundfix::MakeWav;
using soundfix::WavLayout;

namespace {

cOwnedPtr<cStream> StreamOf(const std::string& bytes) {
    return cOwnedPtr<cStream>(new cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
}

// Offers the bytes to one format directly, without the factory. The stream is a local here, so a
// test that must check who owns it afterwards, or where it stands, has to call the factory itself.
std::unique_ptr<cSoundFormatReader> Probe(cSoundFormatFactory::Probe probe, const std::string& bytes) {
    cOwnedPtr<cStream> stream = StreamOf(bytes);
    return std::unique_ptr<cSoundFormatReader>(probe(stream));
}

// Makes a single Read call and cuts the string to the count it returned, so a short read shows up
// as a shorter string and a read at the end as an empty one.
std::string ReadBytes(cSoundFormatReader& reader, cSoundReadCursor& cursor, size_t n) {
    std::string out(n, '\0');
    out.resize(reader.Read(cursor, out.data(), n));
    return out;
}

// Joins little-endian byte pairs into samples: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives -1. The
// casts to uint8_t keep a low byte of 0x80 or more from being sign-extended over the high byte. An
// odd last byte is dropped by the halved size.
std::vector<int16_t> Samples(const std::string& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    return out;
}

// A stream whose reads fail past a given offset, as a damaged pack entry's would.
class FailingStream : public cMemoryStream {
public:
    FailingStream(const std::string& bytes, uint32_t failFrom)
        : cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())), m_failFrom(failFrom) {}
    // A read that crosses the limit is cut short, not refused: with m_failFrom at 1044, asking for
    // 4096 bytes at position 44 gives at most 1000, and the next read gives 0.
    uint32_t Read(void* buffer, uint32_t count) override {
        // Has to come before the subtraction below, which is unsigned: past the limit it would
        // wrap to a huge count and let the whole read through.
        if (GetPosition() >= m_failFrom)
            return 0;
        return cMemoryStream::Read(buffer, std::min(count, m_failFrom - GetPosition()));
    }

private:
    uint32_t m_failFrom;
};

class SoundReaderTest : public testing::Test {
protected:
    void SetUp() override {
        // Destroying comes before the capture is cleared and started, so lines logged while
        // leftovers of an earlier test go down are not counted against this one.
        SingletoneBase::DestroyAll();
        m_log.Clear();
        m_log.Listen();
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    test::LogCapture m_log;
};

// A quarter of a second at 8000 Hz, mono and 16-bit: 2000 samples or 4000 bytes. The offsets and
// sizes in the tests below rest on these numbers.
const std::string kPcm = Bytes(Tone16(8000, 1, 0.25, 440.0, 12000.0));

TEST_F(SoundReaderTest, WaveHeaderTable) {
    struct Case {
        const char* name;
        void (*tweak)(WavLayout&);
        std::string pcm;
        const char* error; // null: accepted
    } cases[] = {
        {"fmt of 16 bytes", [](WavLayout&) {}, kPcm, nullptr},
        {"stereo 8-bit", [](WavLayout& l) { l.channels = 2, l.bits = 8; }, kPcm, nullptr},
        {"LIST between fmt and data", [](WavLayout& l) { l.listChunk = true; }, kPcm, nullptr},
        {"odd data size keeps whole frames", [](WavLayout&) {}, kPcm + '\x01', nullptr},
        {"fmt of 18 bytes", [](WavLayout& l) { l.fmtSize = 18; }, kPcm, "fmt chunk is not 16 bytes"},
        {"fmt of 14 bytes", [](WavLayout& l) { l.fmtSize = 14; }, kPcm, "fmt chunk is not 16 bytes"},
        {"IEEE float tag", [](WavLayout& l) { l.formatTag = 3; }, kPcm, "not PCM"},
        {"no channels", [](WavLayout& l) { l.channels = 0; }, kPcm, "not 1 or 2 channels"},
        {"six channels", [](WavLayout& l) { l.channels = 6; }, kPcm, "not 1 or 2 channels"},
        {"24 bits", [](WavLayout& l) { l.bits = 24; }, kPcm, "not 8 or 16 bits"},
        {"rate 0", [](WavLayout& l) { l.rate = 0; }, kPcm, "sample rate out of range"},
        {"rate 4 GHz", [](WavLayout& l) { l.rate = 0xFFFFFFF0u; }, kPcm, "sample rate out of range"},
        {"block align 0", [](WavLayout& l) { l.blockAlign = 0; }, kPcm, "block size or byte rate"},
        {"byte rate claims 2 GB/s", [](WavLayout& l) { l.avgBytesPerSec = 0x7FFFFFFF; }, kPcm, "block size or byte rate"},
        {"data larger than the file", [](WavLayout& l) { l.dataSize = 0x7FFFFFF0; }, kPcm, "data chunk runs past"},
        {"no data chunk", [](WavLayout& l) { l.listChunk = false; }, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        WavLayout layout;
        layout.rate = 8000;
        // Runs after the rate is set to 8000, so the rows that test the rate can override it while
        // the accepted rows keep it for the checks below.
        c.tweak(layout);
        auto reader = Probe(&cWavFormatReader::Probe, MakeWav(layout, c.pcm));
        // A refused header must give null and also leave its reason in the log. When the reason is
        // not found, the first captured line is printed to show what was logged instead.
        if (c.error) {
            EXPECT_EQ(reader, nullptr);
            EXPECT_TRUE(m_log.Contains(c.error)) << (m_log.lines.empty() ? "no log line" : m_log.lines[0]);
            continue;
        }
        // Must stop the test on failure, because the checks below dereference the reader.
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(m_log.lines.empty());
        const cSoundFormat& f = *reader->GetFormat();
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.channels, layout.channels);
        EXPECT_EQ(f.bitsPerSample, layout.bits);
        EXPECT_EQ(f.samplesPerSec, 8000u);
        const uint64_t block = f.blockAlign;
        // A negative dataSize in the layout stands for the real payload size. The reader is
        // expected to round down to whole frames: 4001 bytes with a block of 2 become 4000.
        const uint64_t dataSize = layout.dataSize >= 0 ? static_cast<uint64_t>(layout.dataSize) : c.pcm.size();
        EXPECT_EQ(reader->GetDataSize(), dataSize - dataSize % block);
        // For 4000 bytes this is 4000 / (2 * 8000) = 0.25 s. The stereo 8-bit row has the same
        // 2-byte frame, so it gets the same duration.
        EXPECT_FLOAT_EQ(reader->GetDuration(), static_cast<float>(reader->GetDataSize()) / (block * 8000.0f));
        auto cursor = reader->CreateCursor();
        // The request of 1 MiB is far above the longest payload in the table, so one read has to
        // return everything up to the rounded size and leave out a trailing half frame.
        EXPECT_EQ(ReadBytes(*reader, *cursor, 1 << 20), c.pcm.substr(0, reader->GetDataSize()));
    }
}

TEST_F(SoundReaderTest, StreamsThatAreNotWaveAreRefusedQuietly) {
    const std::string riffAvi = [] {
        WavLayout l;
        l.formType = "AVI ";
        return MakeWav(l, kPcm);
    }();
    // An empty stream, a bare tag, zeros and a RIFF file of another form type do not claim to be
    // WAVE. They may belong to another format, so the probe must refuse them without a log line.
    for (const std::string& bytes : {std::string(), std::string("RIFF"), std::string(64, '\0'), riffAvi}) {
        m_log.Clear();
        EXPECT_EQ(Probe(&cWavFormatReader::Probe, bytes), nullptr);
        EXPECT_TRUE(m_log.lines.empty());
    }
    // A header cut inside the fmt chunk claims to be WAVE: that is worth a line.
    const std::string cut = MakeWav(WavLayout(), kPcm).substr(0, 26);
    // The 26 bytes hold the 12-byte RIFF header, the 8-byte fmt chunk header and only 6 of that
    // chunk's 16 bytes.
    EXPECT_EQ(Probe(&cWavFormatReader::Probe, cut), nullptr);
    EXPECT_TRUE(m_log.Contains("fmt chunk"));
}

TEST_F(SoundReaderTest, WaveReadsToTheEndAndSeeksBySample) {
    WavLayout layout;
    layout.rate = 8000;
    auto reader = Probe(&cWavFormatReader::Probe, MakeWav(layout, kPcm));
    ASSERT_NE(reader, nullptr);
    auto cursor = reader->CreateCursor();
    EXPECT_EQ(ReadBytes(*reader, *cursor, 1000), kPcm.substr(0, 1000));
    EXPECT_FALSE(cursor->ended);
    // Positions count samples while reads count bytes: 1000 bytes of mono 16-bit data are 500
    // samples, and the seek to 1500 below lands on byte 3000.
    EXPECT_EQ(reader->GetPosition(*cursor), 500u);
    // Asking for more than is left gives the rest and marks the end.
    EXPECT_EQ(ReadBytes(*reader, *cursor, 8000), kPcm.substr(1000));
    EXPECT_TRUE(cursor->ended);
    // Without the loop flag, a read at the end gives nothing and does not wrap to the start.
    EXPECT_EQ(ReadBytes(*reader, *cursor, 100), "");
    reader->Seek(*cursor, 1500);
    EXPECT_EQ(reader->GetPosition(*cursor), 1500u);
    EXPECT_EQ(ReadBytes(*reader, *cursor, 10), kPcm.substr(3000, 10));
    // Rewinding has to clear the end mark as well as move the cursor, or a sound played to its end
    // could not be started again.
    reader->Rewind(*cursor);
    EXPECT_FALSE(cursor->ended);
    EXPECT_EQ(ReadBytes(*reader, *cursor, 4), kPcm.substr(0, 4));
}

TEST_F(SoundReaderTest, CursorsOfOneReaderAreIndependent) {
    auto reader = Probe(&cWavFormatReader::Probe, MakeWav(WavLayout(), kPcm));
    ASSERT_NE(reader, nullptr);
    auto a = reader->CreateCursor();
    auto b = reader->CreateCursor();
    EXPECT_EQ(ReadBytes(*reader, *a, 600), kPcm.substr(0, 600));
    // Both cursors draw on one reader. If the place were kept in the reader, this read would start
    // at byte 600, where the first cursor stopped, instead of at 0.
    EXPECT_EQ(ReadBytes(*reader, *b, 200), kPcm.substr(0, 200));
    EXPECT_EQ(ReadBytes(*reader, *a, 100), kPcm.substr(600, 100));
    EXPECT_EQ(ReadBytes(*reader, *b, 100), kPcm.substr(200, 100));
}

TEST_F(SoundReaderTest, LoopingShortSoundFillsAOneSecondBuffer) {
    const std::string pcm = Bytes(Tone16(8000, 1, 0.3, 440.0, 12000.0));
    WavLayout layout;
    layout.rate = 8000;
    const std::string wav = MakeWav(layout, pcm);
    const std::string ogg = soundfix::EncodeOgg(Tone16(8000, 1, 0.3, 440.0, 12000.0), 1, 8000, 0.5f);
    for (auto probe : {&cWavFormatReader::Probe, &cOggFormatReader::Probe}) {
        auto reader = Probe(probe, probe == &cWavFormatReader::Probe ? wav : ogg);
        ASSERT_NE(reader, nullptr);
        auto cursor = reader->CreateCursor();
        cursor->loop = true;
        // One second at 8000 Hz is 16000 bytes, but the sound has only 2400 samples or 4800 bytes.
        // A single Read must wrap three times and still fill the request.
        const std::string second = ReadBytes(*reader, *cursor, 16000);
        ASSERT_EQ(second.size(), 16000u);
        EXPECT_FALSE(cursor->ended);
        // The sound repeats: each 0.3 s stretch is the first one again.
        const size_t period = 4800;
        EXPECT_EQ(second.substr(period, period), second.substr(0, period));
        // Three full passes take 14400 bytes, so the fourth is cut off after 1600 and is compared
        // with just that much of the first.
        EXPECT_EQ(second.substr(3 * period), second.substr(0, 16000 - 3 * period));
        // Only the WAV reader returns the source bytes unchanged; Ogg output is lossy, so it is
        // compared with itself alone.
        if (probe == &cWavFormatReader::Probe) {
            EXPECT_EQ(second.substr(0, period), pcm);
        }
        // The position is the place within the sound, not the total delivered: 8000 samples modulo
        // 2400 leave the cursor at 800.
        EXPECT_EQ(reader->GetPosition(*cursor), (16000u / 2) % 2400u);
    }
}

TEST_F(SoundReaderTest, LoopingWithNothingToLoopOverEndsInsteadOfSpinning) {
    WavLayout layout;
    const std::string emptyWav = MakeWav(layout, "");
    const std::string emptyOgg = soundfix::EncodeOgg({}, 1, 44100, 0.4f);
    // Guards the setup: the stream must hold Ogg data that merely contains no samples, or the case
    // would test an unreadable input instead.
    ASSERT_FALSE(emptyOgg.empty());
    RegisterSoundReaders();
    for (const std::string* bytes : {&emptyWav, &emptyOgg}) {
        cOwnedPtr<cStream> stream = StreamOf(*bytes);
        std::unique_ptr<cSoundFormatReader> reader(cSoundFormatFactory::Instance()->CreateReader(stream));
        ASSERT_NE(reader, nullptr);
        auto cursor = reader->CreateCursor();
        cursor->loop = true;
        char buffer[4096];
        // A loop that simply rewound and tried again whenever it got no bytes would not return
        // from this call.
        EXPECT_EQ(reader->Read(*cursor, buffer, sizeof buffer), 0u);
        EXPECT_TRUE(cursor->ended);
    }

    // Data that the stream stops delivering (a damaged pack entry): a loop
    // over nothing ends; a loop over a readable part repeats that part.
    const std::string wav = MakeWav(WavLayout(), kPcm);
    struct Case {
        uint32_t failFrom;
        // The WAV header takes 44 bytes, so the first case delivers no sample data and the second
        // delivers 1000 bytes or 500 samples of it.
        size_t expected;
    } cases[] = {{44, 0}, {44 + 1000, 8000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failFrom);
        cOwnedPtr<cStream> failing(new FailingStream(wav, c.failFrom));
        std::unique_ptr<cSoundFormatReader> reader(cWavFormatReader::Probe(failing));
        ASSERT_NE(reader, nullptr);
        auto cursor = reader->CreateCursor();
        cursor->loop = true;
        // Sample 500 is data byte 1000, at stream offset 1044, exactly where the second case
        // begins to fail. The first attempt there gets nothing, so the reader must wrap to the
        // start before it finds data. It then repeats the 1000 readable bytes eight times to fill
        // 8000.
        reader->Seek(*cursor, 500);
        const std::string out = ReadBytes(*reader, *cursor, 8000);
        EXPECT_EQ(out.size(), c.expected);
        EXPECT_EQ(cursor->ended, c.expected == 0);
        if (!out.empty()) {
            EXPECT_EQ(out.substr(0, 1000), kPcm.substr(0, 1000));
            EXPECT_EQ(out.substr(7000), kPcm.substr(0, 1000));
        }
    }
}

TEST_F(SoundReaderTest, OggAndWaveOfOneToneGiveTheSameSamples) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        const std::vector<int16_t> tone = Tone16(kRate, channels, 1.0, 440.0, 16000.0);
        auto wav = Probe(&cWavFormatReader::Probe, [&] {
            WavLayout l;
            l.channels = static_cast<uint16_t>(channels);
            return MakeWav(l, Bytes(tone));
        }());
        auto ogg = Probe(&cOggFormatReader::Probe, soundfix::EncodeOgg(tone, channels, kRate, 0.6f));
        ASSERT_NE(wav, nullptr);
        ASSERT_NE(ogg, nullptr);
        const cSoundFormat& a = *wav->GetFormat();
        const cSoundFormat& b = *ogg->GetFormat();
        EXPECT_EQ(b.formatTag, a.formatTag);
        EXPECT_EQ(b.channels, a.channels);
        EXPECT_EQ(b.samplesPerSec, a.samplesPerSec);
        EXPECT_EQ(b.bitsPerSample, a.bitsPerSample);
        EXPECT_EQ(b.blockAlign, a.blockAlign);
        EXPECT_EQ(b.avgBytesPerSec, a.avgBytesPerSec);
        // The Ogg reader's data size counts decoded PCM bytes, not the encoded ones, which is why
        // it can equal the WAV size.
        EXPECT_EQ(ogg->GetDataSize(), wav->GetDataSize());
        EXPECT_NEAR(ogg->GetDuration(), 1.0f, 1e-4f);

        auto cw = wav->CreateCursor();
        auto co = ogg->CreateCursor();
        const std::vector<int16_t> fromWav = Samples(ReadBytes(*wav, *cw, 1 << 20));
        const std::vector<int16_t> fromOgg = Samples(ReadBytes(*ogg, *co, 1 << 20));
        // The loop below indexes both vectors by the WAV length, so unequal sizes must end the
        // test here.
        ASSERT_EQ(fromOgg.size(), fromWav.size());
        EXPECT_TRUE(co->ended);
        // Lossy, but sample-aligned: the error is a few percent of the signal.
        double error = 0.0, signal = 0.0;
        for (size_t i = 0; i < fromWav.size(); ++i) {
            const double d = static_cast<double>(fromOgg[i]) - fromWav[i];
            error += d * d;
            signal += static_cast<double>(fromWav[i]) * fromWav[i];
        }
        // Root of error energy over signal energy, so the limit is relative to the tone. It also
        // catches misalignment: at 44100 Hz, a shift by one sample at 440 Hz alone costs about 2 *
        // pi * 440 / 44100 = 0.063.
        EXPECT_LT(std::sqrt(error / signal), 0.03);
    }
}

TEST_F(SoundReaderTest, OggSeeksPerCursor) {
    const std::vector<int16_t> tone = Tone16(kRate, 1, 1.0, 440.0, 16000.0);
    auto ogg = Probe(&cOggFormatReader::Probe, soundfix::EncodeOgg(tone, 1, kRate, 0.6f));
    ASSERT_NE(ogg, nullptr);
    auto whole = ogg->CreateCursor();
    const std::string all = ReadBytes(*ogg, *whole, 1 << 20);
    auto a = ogg->CreateCursor();
    auto b = ogg->CreateCursor();
    ogg->Seek(*a, 10000);
    EXPECT_EQ(ogg->GetPosition(*a), 10000u);
    // Reading from b between the seek and the read of a shows that the seek belongs to a alone.
    // Sample 10000 is byte 20000 of the mono data, while b goes on from 0 to 400 and then to 800
    // bytes, which is position 400.
    EXPECT_EQ(ReadBytes(*ogg, *b, 400), all.substr(0, 400));
    EXPECT_EQ(ReadBytes(*ogg, *a, 400), all.substr(20000, 400));
    EXPECT_EQ(ReadBytes(*ogg, *b, 400), all.substr(400, 400));
    EXPECT_EQ(ogg->GetPosition(*b), 400u);
}

TEST_F(SoundReaderTest, OggWithMoreChannelsThanTheBackEndPlaysIsRefused) {
    const std::vector<int16_t> tone = Tone16(kRate, 3, 0.1, 440.0, 8000.0);
    // This is real Ogg data that just cannot be played, so unlike a foreign format it is refused
    // with a line in the log.
    EXPECT_EQ(Probe(&cOggFormatReader::Probe, soundfix::EncodeOgg(tone, 3, kRate, 0.4f)), nullptr);
    EXPECT_TRUE(m_log.Contains("Ogg: cannot play 3 channels"));
}

TEST_F(SoundReaderTest, ChainedOggEndsWhereALinkChangesFormat) {
    const std::string mono = soundfix::EncodeOgg(Tone16(8000, 1, 0.2, 440.0, 8000.0), 1, 8000, 0.4f, 1);
    const std::string stereo = soundfix::EncodeOgg(Tone16(8000, 2, 0.2, 440.0, 8000.0), 2, 8000, 0.4f, 2);
    const std::string sameFormat = soundfix::EncodeOgg(Tone16(8000, 1, 0.2, 660.0, 8000.0), 1, 8000, 0.4f, 3);
    struct Case {
        std::string bytes;
        size_t samples;
    } cases[] = {{mono + stereo, 1600}, {mono + sameFormat, 3200}};
    for (const Case& c : cases) {
        auto ogg = Probe(&cOggFormatReader::Probe, c.bytes);
        ASSERT_NE(ogg, nullptr);
        EXPECT_EQ(ogg->GetFormat()->channels, 1);
        auto cursor = ogg->CreateCursor();
        EXPECT_EQ(ReadBytes(*ogg, *cursor, 1 << 20).size(), 2 * c.samples);
        EXPECT_TRUE(cursor->ended);
    }
}

TEST_F(SoundReaderTest, FactoryTriesOggFirstAndRestoresTheStreamBetweenProbes) {
    RegisterSoundReaders();
    RegisterSoundReaders(); // no duplicates
    const auto& probes = cSoundFormatFactory::Instance()->GetProbes();
    ASSERT_EQ(probes.size(), 2u);
    // The order matters to the loop below: WAV data reaches the Ogg probe first and is refused
    // there before its own probe sees it.
    EXPECT_EQ(probes[0], &cOggFormatReader::Probe);
    EXPECT_EQ(probes[1], &cWavFormatReader::Probe);

    const std::string ogg = soundfix::EncodeOgg(Tone16(8000, 1, 0.1, 440.0, 8000.0), 1, 8000, 0.4f);
    const std::string wav = MakeWav(WavLayout(), kPcm);
    // Readers read from where the stream stood when they were offered it.
    for (const std::string* bytes : {&ogg, &wav}) {
        const std::string prefixed = "junk" + *bytes;
        cOwnedPtr<cStream> stream = StreamOf(prefixed);
        stream->Seek(4, cStream::kBegin);
        // The stream stands at 4, behind the junk. A probe that refuses may have moved it, so the
        // factory has to put it back to 4 or the WAV probe would miss the header.
        std::unique_ptr<cSoundFormatReader> reader(cSoundFormatFactory::Instance()->CreateReader(stream));
        ASSERT_NE(reader, nullptr);
        EXPECT_FALSE(stream); // the reader owns it now
        // The two conditions must differ: the reader is an Ogg reader exactly when the bytes are
        // not the WAV ones.
        EXPECT_NE(dynamic_cast<cOggFormatReader*>(reader.get()) != nullptr, bytes == &wav);
    }
    cOwnedPtr<cStream> garbage = StreamOf(std::string(300, 'x'));
    garbage->Seek(7, cStream::kBegin);
    EXPECT_EQ(cSoundFormatFactory::Instance()->CreateReader(garbage), nullptr);
    // When no probe accepts, ownership stays with the caller and the stream stands where it was
    // offered, so the caller could still try something else with it.
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage->GetPosition(), 7u);
}

TEST_F(SoundReaderTest, SoundResourceLoadsFromSharedAndCompressedStreams) {
    RegisterSoundReaders();
    const std::string wav = MakeWav(WavLayout(), kPcm);
    cSharedPtr<cStream> shared(new cMemoryStream(wav.data(), static_cast<uint32_t>(wav.size())));
    cMemoryStream plain(wav.data(), static_cast<uint32_t>(wav.size()));
    cSharedPtr<cStream> packed(new cMemoryStream());
    std::string method;
    ASSERT_TRUE(cArchiver::Instance()->Compress(plain, *packed, cArchiver::kModeSmallest, method));
    ASSERT_FALSE(method.empty());
    // Compressing has written to the stream and moved its position, so it is set back before a
    // resource reads from it.
    packed->Seek(0, cStream::kBegin);

    // Two resources over one shared stream (entries of one pack) each read
    // their own copy of it, as a compressed entry does of its plain bytes.
    cSoundResource first("first", cResourceSource(shared, ""));
    cSoundResource second("second", cResourceSource(shared, ""));
    cSoundResource compressed("compressed", cResourceSource(packed, method));
    cSoundResource garbage("garbage", cResourceSource(cSharedPtr<cStream>(new cMemoryStream("nope", 4)), ""));
    for (cSoundResource* r : {&first, &second, &compressed})
        ASSERT_TRUE(r->Load()) << r->GetName();
    EXPECT_FALSE(garbage.Load());
    EXPECT_EQ(garbage.GetReader(), nullptr);
    EXPECT_TRUE(m_log.Contains("Sound \"garbage\": no reader for its data"));

    auto a = first.GetReader()->CreateCursor();
    auto b = second.GetReader()->CreateCursor();
    auto c = compressed.GetReader()->CreateCursor();
    // Reads of the first and second resource alternate. If they shared a position in the common
    // stream, the third read would not go on at byte 300.
    EXPECT_EQ(ReadBytes(*first.GetReader(), *a, 300), kPcm.substr(0, 300));
    EXPECT_EQ(ReadBytes(*second.GetReader(), *b, 100), kPcm.substr(0, 100));
    EXPECT_EQ(ReadBytes(*first.GetReader(), *a, 300), kPcm.substr(300, 300));
    EXPECT_EQ(ReadBytes(*compressed.GetReader(), *c, 1 << 20), kPcm);
    // The cursor was made by the reader that Unload drops, so it is released first. The other two
    // cursors are declared after their resources and are therefore destroyed before them.
    a.Reset();
    EXPECT_TRUE(first.Unload());
    EXPECT_EQ(first.GetReader(), nullptr);
}

} // namespace
