#pragma once
#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/movie/OggStream.h"
#include "engine/movie/PcmConverter.h"

// The sound of one playback, decoded on the sound thread only: packets are
// synthesised into PCM, converted to 16-bit stereo at 44100 Hz, and handed
// out in whatever amounts the sound system asks for; what does not fit
// waits for the next request.
class cVorbisStream : public cOggStream {
public:
    cVorbisStream(cStream& source, cCriticalSection& lock);
    ~cVorbisStream() override;

    // Up to 'bytes' bytes of PCM; fewer at the end of the sound.
    size_t Read(uint8_t* buffer, size_t bytes);
    bool HasMoreAudio() const { return m_hasMoreAudio; }
    void StopAudio() { m_hasMoreAudio = false; }
    uint32_t GetChannels() const { return static_cast<uint32_t>(m_info.channels); }
    uint32_t GetRate() const { return static_cast<uint32_t>(m_info.rate); }

protected:
    bool IsHeader(ogg_packet& packet) override;
    int NextHeader(ogg_packet& packet) override;
    const char* KindName() const override { return "audio"; }

private:
    bool StartSynthesis();
    // Moves decoded samples into the waiting buffer; false when none were ready.
    bool TakeDecoded();
    // Synthesises the next packet; false at the end of the data.
    bool SynthesiseNext();

    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    bool m_synthesis = false;
    bool m_hasMoreAudio = true;
    std::unique_ptr<cPcmConverter> m_converter;
    std::vector<int16_t> m_waiting;
    size_t m_waitingOffset = 0; // in samples of m_waiting
};
