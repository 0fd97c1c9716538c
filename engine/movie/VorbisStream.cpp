/*
 * Decodes a movie's Vorbis packets on demand and delivers them as 16-bit stereo bytes. Read drives
 * it all: it first hands out converted samples left in m_waiting, then takes what the decoder has
 * ready, and only then feeds it another packet. The constructor must have taken the headers and
 * started synthesis; otherwise Read gives 0 bytes. Once the packets run out or prove damaged, the
 * sound has ended for good.
 */
#include "engine/movie/VorbisStream.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace {
// Channels a player can be asked to convert; more is a damaged header,
// refused before a converter sizes buffers from it (rates: the converter's).
constexpr int kMaxVorbisChannels = 8;
} // namespace

cVorbisStream::cVorbisStream(cStream& source, cCriticalSection& lock) : cOggStream(source, lock) {
    vorbis_info_init(&m_info);
    vorbis_comment_init(&m_comment);
    if (SetUp())
        m_valid = StartSynthesis();
    if (!m_valid)
        m_hasMoreAudio = false;
}

cVorbisStream::~cVorbisStream() {
    // The block and synthesis state exist only once StartSynthesis got that far. They go before
    // the info structure, which the synthesis state refers to.
    if (m_synthesis) {
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
    }
    vorbis_comment_clear(&m_comment);
    vorbis_info_clear(&m_info);
}

bool cVorbisStream::IsHeader(ogg_packet& packet) {
    // Besides testing the packet, this takes it in as the first header, so m_info must already be
    // initialised.
    return vorbis_synthesis_headerin(&m_info, &m_comment, &packet) == 0;
}

int cVorbisStream::NextHeader(ogg_packet& packet) {
    return vorbis_synthesis_headerin(&m_info, &m_comment, &packet) == 0 ? 1 : -1;
}

bool cVorbisStream::StartSynthesis() {
    if (m_info.channels < 1 || m_info.channels > kMaxVorbisChannels || m_info.rate < cPcmConverter::kMinInputRate ||
        m_info.rate > cPcmConverter::kMaxInputRate) {
        LOG_ERR("Movie: refused audio of %d channels at %ld Hz", m_info.channels, m_info.rate);
        return false;
    }
    if (vorbis_synthesis_init(&m_dsp, &m_info) != 0) {
        LOG_ERR("Movie: the audio decoder refused the stream's set-up");
        return false;
    }
    vorbis_block_init(&m_dsp, &m_block);
    m_synthesis = true;
    m_converter = std::make_unique<cPcmConverter>(GetChannels(), GetRate());
    return true;
}

bool cVorbisStream::TakeDecoded() {
    float** planes = nullptr;
    const int frames = vorbis_synthesis_pcmout(&m_dsp, &planes);
    if (frames <= 0)
        return false;
    // Read comes here only when the waiting samples are used up, so this empties the buffer but
    // keeps its memory for the next block.
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<ptrdiff_t>(m_waitingOffset));
    m_waitingOffset = 0;
    m_converter->Convert(planes, static_cast<size_t>(frames), m_waiting);
    // Tells the decoder that these frames were used; without it, the next call would return them
    // again.
    vorbis_synthesis_read(&m_dsp, frames);
    return true;
}

bool cVorbisStream::SynthesiseNext() {
    for (;;) {
        ogg_packet packet;
        const int got = NextPacket(packet);
        if (got == 0)
            return false;
        if (got < 0) {
            LOG_ERR("Movie: damaged audio data; the sound ends here");
            return false;
        }
        // A packet the decoder cannot use is skipped, as players do.
        if (vorbis_synthesis(&m_block, &packet) == 0) {
            // One packet may yield no sound yet, as the first one does, so Read asks TakeDecoded
            // again and comes back for more if needed.
            vorbis_synthesis_blockin(&m_dsp, &m_block);
            return true;
        }
    }
}

size_t cVorbisStream::Read(uint8_t* buffer, size_t bytes) {
    if (!m_synthesis || !m_hasMoreAudio)
        return 0;
    size_t delivered = 0;
    while (delivered + cPcmConverter::kOutputBlock <= bytes) {
        const size_t waitingSamples = m_waiting.size() - m_waitingOffset;
        if (waitingSamples > 0) {
            // Rounding down to an even count keeps left and right together: for 10 bytes, 10 / 2 =
            // 5 becomes 4 samples, 8 bytes, and the last 2 bytes stay untouched.
            const size_t samples = std::min(waitingSamples, (bytes - delivered) / sizeof(int16_t) & ~size_t(1));
            std::memcpy(buffer + delivered, m_waiting.data() + m_waitingOffset, samples * sizeof(int16_t));
            m_waitingOffset += samples;
            delivered += samples * sizeof(int16_t);
            continue;
        }
        if (TakeDecoded())
            continue;
        if (!SynthesiseNext()) {
            // Later calls return 0 at once, while whatever this call has already copied is still
            // delivered.
            m_hasMoreAudio = false;
            break;
        }
    }
    return delivered;
}
