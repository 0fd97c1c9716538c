/*
 * Serves the samples of an uncompressed RIFF/WAVE stream to the sounds that play it. Probe builds
 * a reader and lets Init check the header and find the data chunk; if that fails, the stream goes
 * back to the caller. Each cursor carries its own position, so several sources can share one
 * reader. Read, Seek and GetPosition hold m_lock, because the shared window has a single position,
 * which every Read sets anew from its cursor.
 */
#include "engine/sound/WavFormatReader.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace {

bool SeekTo(cStream& stream, uint64_t position) {
    // A larger position would turn negative in the cast to int32_t.
    if (position > 0x7FFFFFFFu)
        return false;
    return stream.Seek(static_cast<int32_t>(position), cStream::kBegin) == position;
}

bool ReadWord(cStream& stream, uint32_t& word) {
    uint8_t b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    word = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
    return true;
}

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A chunk's data must lie inside the stream.
bool Inside(cStream& stream, const cRiffChunk& chunk) {
    // The sum is made in 64 bits: a start of 44 and a size of 0xFFFFFFF0 would wrap to 28 in 32
    // bits and pass.
    return static_cast<uint64_t>(chunk.dataStart) + chunk.size <= stream.GetSize();
}

} // namespace

// In a plain file the search under RIFF starts at byte 8, passes "WAVE" and finds "fmt " at 12,
// with its data at 20. The 16-byte record ends at 36, where "data" is found, with its samples from
// 44. The end of the stream bounds the search, not the parent's size.
bool FindRiffChunk(cStream& stream, const cRiffChunk* parent, uint32_t id, cRiffChunk& out) {
    if (!SeekTo(stream, parent ? parent->dataStart : 0))
        return false;
    const uint32_t size = stream.GetSize();
    uint32_t word = 0;
    bool found = false;
    while (stream.GetPosition() < size) {
        if (!ReadWord(stream, word))
            break;
        if (word == id) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    out.id = id;
    if (!ReadWord(stream, out.size))
        return false;
    out.dataStart = stream.GetPosition();
    out.firstWord = 0;
    // This moves the stream past dataStart, so a caller must seek back before it reads the chunk's
    // data.
    ReadWord(stream, out.firstWord); // absent for an empty chunk at the very end
    return true;
}

bool ReadWaveHeader(cStream& stream, cWaveHeader& out, const char** why) {
    const char* reason = nullptr;
    auto fail = [&](const char* text) {
        reason = text;
        return false;
    };
    auto check = [&]() -> bool {
        // Filled in place, so that after a failure Init can still tell from the id and form type
        // whether the file claimed to be WAVE.
        cRiffChunk& riff = out.riff;
        if (!SeekTo(stream, 0) || !ReadWord(stream, riff.id) || !ReadWord(stream, riff.size))
            return fail("not a RIFF file");
        riff.dataStart = stream.GetPosition();
        if (!ReadWord(stream, riff.firstWord) || riff.id != RiffId("RIFF") || riff.firstWord != RiffId("WAVE"))
            return fail("not a RIFF/WAVE file");
        cRiffChunk fmt;
        if (!FindRiffChunk(stream, &riff, RiffId("fmt "), fmt))
            return fail("no fmt chunk");
        // The 16-byte PCM record exactly: longer records belong to other
        // encodings, shorter ones cannot hold the format.
        if (fmt.size != 16)
            return fail("fmt chunk is not 16 bytes");
        if (!Inside(stream, fmt))
            return fail("fmt chunk runs past the end of the file");
        uint8_t bytes[16];
        if (!SeekTo(stream, fmt.dataStart) || stream.Read(bytes, 16) != 16)
            return fail("fmt chunk cut short");
        cSoundFormat& f = out.format;
        f.formatTag = Le16(bytes);
        f.channels = Le16(bytes + 2);
        f.samplesPerSec = Le32(bytes + 4);
        f.avgBytesPerSec = Le32(bytes + 8);
        f.blockAlign = Le16(bytes + 12);
        f.bitsPerSample = Le16(bytes + 14);
        f.extraSize = 0;
        f.extra.clear();
        if (f.formatTag != 1)
            return fail("not PCM");
        if (f.channels != 1 && f.channels != 2)
            return fail("not 1 or 2 channels");
        if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
            return fail("not 8 or 16 bits");
        if (f.samplesPerSec == 0 || f.samplesPerSec > kMaxSampleRate)
            return fail("sample rate out of range");
        // Init takes a remainder by blockAlign, so a block size of zero must not get past this
        // point.
        if (!IsPlayableFormat(f))
            return fail("block size or byte rate disagrees with the format");
        return true;
    };
    const bool ok = check();
    // Null after a success, since only fail sets a reason.
    if (why)
        *why = reason;
    return ok;
}

cWavFormatReader::cWavFormatReader(cOwnedPtr<cStream> stream) : m_stream(std::move(stream)) {}

// On success the reader owns the stream and the caller's pointer is left empty.
cSoundFormatReader* cWavFormatReader::Probe(cOwnedPtr<cStream>& stream) {
    if (!stream)
        return nullptr;
    auto* reader = new cWavFormatReader(std::move(stream));
    if (reader->Init())
        return reader;
    // Taken back before the delete, which would otherwise destroy the stream together with the
    // reader.
    stream = std::move(reader->m_stream);
    delete reader;
    return nullptr;
}

bool cWavFormatReader::Init() {
    const uint32_t start = m_stream->GetPosition();
    const uint32_t size = m_stream->GetSize();
    // The window begins at the stream's current position, and the offsets found below count from
    // there. A start at or past the end gives an empty window instead of a size that wraps.
    m_window.Reset(new cWindowStream(*m_stream, start, start < size ? size - start : 0));
    cWindowStream& window = *m_window;

    cWaveHeader header;
    const char* why = nullptr;
    if (!ReadWaveHeader(window, header, &why)) {
        // Only a file that claims to be WAVE is worth a line here; anything
        // else is simply not ours.
        if (header.riff.id == RiffId("RIFF") && header.riff.firstWord == RiffId("WAVE"))
            LOG_ERR("WAV: %s", why ? why : "bad header");
        return false;
    }
    cRiffChunk data;
    if (!FindRiffChunk(window, &header.riff, RiffId("data"), data)) {
        LOG_ERR("WAV: no data chunk");
        return false;
    }
    if (!Inside(window, data)) {
        LOG_ERR("WAV: data chunk runs past the end of the file");
        return false;
    }
    m_format = header.format;
    m_dataStart = data.dataStart;
    // Whole sample frames only: a cut frame at the end cannot be played.
    m_dataSize = data.size - data.size % m_format.blockAlign;
    return true;
}

// For 16-bit stereo at 44100 Hz a second takes 4 * 44100 = 176400 bytes, so 352800 bytes last 2 s.
// The header check has already refused a sample rate of 0.
float cWavFormatReader::GetDuration() const {
    return static_cast<float>(m_dataSize) / static_cast<float>(m_format.blockAlign * m_format.samplesPerSec);
}

// This moves the underlying stream, so the offset counts from that stream's start, not from the
// window's as cursor positions do.
void cWavFormatReader::RawSeek(uint32_t offset) {
    cScopedLock lock(m_lock);
    SeekTo(*m_stream, offset);
}

// A looping cursor fills the whole block across the seam. With 1000 bytes of data, 200 of them
// left, a request for 600 delivers those 200, rewinds, and delivers 400 more from the start.
size_t cWavFormatReader::Read(cSoundReadCursor& cursor, void* buffer, size_t bytes) {
    cScopedLock lock(m_lock);
    cWindowStream& window = *m_window;
    const uint64_t dataEnd = static_cast<uint64_t>(m_dataStart) + m_dataSize;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t delivered = 0;
    SeekTo(window, static_cast<uint64_t>(std::max<int64_t>(cursor.position, 0)));
    while (bytes > 0) {
        const uint64_t position = window.GetPosition();
        // A position at or past the end leaves 0; the plain difference would wrap to a huge count.
        const uint64_t left = position < dataEnd ? dataEnd - position : 0;
        const uint32_t available = static_cast<uint32_t>(std::min<uint64_t>({bytes, left, 0x7FFFFFFFu}));
        const uint32_t got = available ? window.Read(out, available) : 0;
        if (got == 0) {
            // A pass that began at the start and still gave nothing means
            // there is nothing to loop over: end instead of spinning.
            if (!cursor.loop || m_dataSize == 0 || cursor.rewoundEmpty) {
                // A looping cursor is marked as ended only when there is nothing to repeat; the
                // one-shot case is settled after the loop.
                if (cursor.loop)
                    cursor.ended = true;
                break;
            }
            cursor.position = m_dataStart;
            cursor.rewoundEmpty = true;
            SeekTo(window, static_cast<uint64_t>(m_dataStart));
            continue;
        }
        cursor.rewoundEmpty = false;
        out += got;
        bytes -= got;
        delivered += got;
    }
    cursor.position = window.GetPosition();
    // The read that delivers the last bytes already marks a one-shot cursor as ended, without
    // waiting for an empty read.
    if (!cursor.loop)
        cursor.ended = static_cast<uint64_t>(cursor.position) == dataEnd;
    return delivered;
}

// Only the cursor moves; the next Read positions the window. The sample is not checked here
// against the length of the data.
void cWavFormatReader::Seek(cSoundReadCursor& cursor, uint64_t sample) {
    cScopedLock lock(m_lock);
    cursor.position = m_dataStart + static_cast<int64_t>(SamplesToBytes(sample));
}

uint64_t cWavFormatReader::GetPosition(const cSoundReadCursor& cursor) {
    cScopedLock lock(m_lock);
    // A cursor that stands before the data counts as sample 0; without the clamp the cast would
    // make the negative difference huge.
    return BytesToSamples(static_cast<uint64_t>(std::max<int64_t>(cursor.position - m_dataStart, 0)));
}
