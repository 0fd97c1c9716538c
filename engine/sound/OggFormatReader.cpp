#include "engine/sound/OggFormatReader.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/core/Log.h"

namespace {

ov_callbacks StreamCallbacks() {
    ov_callbacks callbacks;
    callbacks.read_func = &cOggStreamCallbacks::Read;
    callbacks.seek_func = [](void* s, ogg_int64_t offset, int whence) {
        return cOggStreamCallbacks::Seek(s, offset, whence);
    };
    callbacks.close_func = &cOggStreamCallbacks::Close;
    callbacks.tell_func = &cOggStreamCallbacks::Tell;
    return callbacks;
}

// The format the back end plays for a Vorbis stream of these properties, or
// false when it cannot play it (more than two channels, an absurd rate).
bool PcmFormatFor(const vorbis_info* info, cSoundFormat& format) {
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0 ||
        info->rate > static_cast<long>(kMaxSampleRate))
        return false;
    format.formatTag = 1;
    format.channels = static_cast<uint16_t>(info->channels);
    format.samplesPerSec = static_cast<uint32_t>(info->rate);
    format.bitsPerSample = 16;
    format.blockAlign = static_cast<uint16_t>(info->channels * 2);
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
    // The record's own size, as this reader has always reported it; there
    // are no extra bytes.
    format.extraSize = 18;
    format.extra.clear();
    return true;
}

// Whether the decoder of every link can be set up. libvorbis leaves a
// failed set-up (a codebook whose code lengths make no code) half done, and
// a second attempt, which vorbisfile makes when it reads on, then succeeds
// on codebooks that were never filled in and divides by zero in the middle
// of playback. A set-up that succeeds here is kept by the link's info, as
// every later one of vorbisfile's is.
bool DecodersCanStart(OggVorbis_File& file) {
    const int links = ov_streams(&file);
    for (int link = 0; link < links; ++link) {
        vorbis_info* info = ov_info(&file, link);
        vorbis_dsp_state decoder;
        const bool started = info && vorbis_synthesis_init(&decoder, info) == 0;
        if (info)
            vorbis_dsp_clear(&decoder);
        if (!started) {
            LOG_ERR("Ogg: the decoder of link %d cannot be set up", link);
            return false;
        }
    }
    return true;
}

} // namespace

size_t cOggStreamCallbacks::Read(void* buffer, size_t size, size_t count, void* stream) {
    if (size == 0 || count == 0)
        return 0;
    const size_t wanted = std::min<size_t>(size * count, 0x7FFFFFFFu);
    const uint32_t got = static_cast<cStream*>(stream)->Read(buffer, static_cast<uint32_t>(wanted));
    return got / size;
}

int cOggStreamCallbacks::Seek(void* stream, int64_t offset, int whence) {
    auto* s = static_cast<cStream*>(stream);
    if (offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    const int origin = whence == SEEK_SET ? cStream::kBegin : whence == SEEK_CUR ? cStream::kCurrent : cStream::kEnd;
    return static_cast<int>(s->Seek(static_cast<int32_t>(offset), origin) & 0x7FFFFFFFu);
}

int cOggStreamCallbacks::Close(void*) { return 0; }

long cOggStreamCallbacks::Tell(void* stream) { return static_cast<long>(static_cast<cStream*>(stream)->GetPosition()); }

cSoundFormatReader* cOggFormatReader::Probe(cOwnedPtr<cStream>& stream) {
    if (!stream)
        return nullptr;
    const uint32_t start = stream->GetPosition();
    {
        OggVorbis_File probe;
        if (ov_open_callbacks(stream.Get(), &probe, nullptr, 0, StreamCallbacks()) != 0)
            return nullptr;
        cSoundFormat format;
        const bool playable = PcmFormatFor(ov_info(&probe, -1), format);
        const vorbis_info* info = ov_info(&probe, -1);
        const int channels = info ? info->channels : 0;
        const long rate = info ? info->rate : 0;
        ov_clear(&probe);
        if (!playable) {
            LOG_ERR("Ogg: cannot play %d channels at %ld Hz", channels, rate);
            return nullptr;
        }
    }
    stream->Seek(static_cast<int32_t>(start), cStream::kBegin);
    auto* reader = new cOggFormatReader(std::move(stream));
    if (reader->Init())
        return reader;
    stream = std::move(reader->m_stream);
    delete reader;
    return nullptr;
}

cOggFormatReader::cOggFormatReader(cOwnedPtr<cStream> stream) : m_stream(std::move(stream)) {}

cOggFormatReader::~cOggFormatReader() {
    if (m_open)
        ov_clear(m_file);
    delete m_file;
}

bool cOggFormatReader::Init() {
    cScopedLock lock(m_lock);
    m_file = new OggVorbis_File();
    if (ov_open_callbacks(m_stream.Get(), m_file, nullptr, 0, StreamCallbacks()) != 0)
        return false;
    m_open = true;
    // The current link's properties describe the PCM (one link in practice).
    if (!PcmFormatFor(ov_info(m_file, -1), m_format) || !DecodersCanStart(*m_file))
        return false;
    m_dataStart = 0;
    const double seconds = ov_time_total(m_file, -1);
    m_duration = seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
    const ogg_int64_t samples = ov_pcm_total(m_file, -1);
    m_dataSize = samples > 0 ? static_cast<uint64_t>(samples) * m_format.blockAlign : 0;
    return true;
}

void cOggFormatReader::RawSeek(uint32_t offset) {
    cScopedLock lock(m_lock);
    if (offset <= 0x7FFFFFFFu)
        m_stream->Seek(static_cast<int32_t>(offset), cStream::kBegin);
}

void cOggFormatReader::Rewind(cSoundReadCursor& cursor) {
    cScopedLock lock(m_lock);
    cSoundFormatReader::Rewind(cursor);
}

size_t cOggFormatReader::Read(cSoundReadCursor& cursor, void* buffer, size_t bytes) {
    cScopedLock lock(m_lock);
    // Sources of one sound share the decoder: move it to this cursor unless
    // it already stands there (the common case of one source reading on).
    if (ov_pcm_tell(m_file) != cursor.position) {
        const int result = ov_pcm_seek(m_file, cursor.position);
        if (result != 0)
            LOG_ERR("ogg seek error %d; ", result);
    }
    auto* out = static_cast<char*>(buffer);
    size_t delivered = 0;
    while (bytes > 0) {
        long got = 0;
        if (!cursor.ended) {
            int section = 0;
            got = ov_read(m_file, out, static_cast<int>(std::min<size_t>(bytes, INT_MAX)), 0, 2, 1, &section);
            // A chained link in another format would garble the voice's
            // buffers: the sound ends where such a link begins.
            const vorbis_info* info = got > 0 ? ov_info(m_file, section) : nullptr;
            if (got > 0 && (!info || info->channels != m_format.channels ||
                            info->rate != static_cast<long>(m_format.samplesPerSec)))
                got = 0;
        }
        if (got < 1) {
            // A pass that began at the start and still gave nothing (an
            // error, or no audio at all) ends the sound instead of spinning.
            if (!cursor.loop || cursor.rewoundEmpty) {
                cursor.ended = true;
                break;
            }
            cursor.position = 0;
            cursor.ended = false;
            cursor.rewoundEmpty = true;
            if (ov_pcm_seek(m_file, 0) != 0) {
                cursor.ended = true;
                break;
            }
            continue;
        }
        cursor.rewoundEmpty = false;
        out += got;
        bytes -= static_cast<size_t>(got);
        delivered += static_cast<size_t>(got);
    }
    cursor.position = ov_pcm_tell(m_file);
    return delivered;
}

void cOggFormatReader::Seek(cSoundReadCursor& cursor, uint64_t sample) {
    cScopedLock lock(m_lock);
    cursor.position = static_cast<int64_t>(sample);
    cursor.ended = false;
}

uint64_t cOggFormatReader::GetPosition(const cSoundReadCursor& cursor) {
    cScopedLock lock(m_lock);
    return static_cast<uint64_t>(std::max<int64_t>(cursor.position, 0));
}
