/*
 * Serves sound data to the back end from a string of PCM bytes. The constructor fills in the
 * format, and Read copies from the byte position kept in the caller's cursor, wrapping to the
 * start if the cursor loops.
 */
#pragma once
#include <algorithm>
#include <cstring>
#include <string>

#include "SoundFormatReader.h"

namespace soundtest {

// Raw PCM held in memory, read with the looping rules of the file readers;
// lets the back end be tested apart from any file format.
class PcmTestReader : public cSoundFormatReader {
public:
    PcmTestReader(std::string pcm, int rate, int channels, int bits) : m_pcm(std::move(pcm)) {
        m_format.formatTag = 1;
        m_format.channels = static_cast<uint16_t>(channels);
        m_format.samplesPerSec = static_cast<uint32_t>(rate);
        m_format.bitsPerSample = static_cast<uint16_t>(bits);
        // Two channels of 16 bits give 4 bytes a frame, and at 44100 Hz 176400 bytes a second.
        m_format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
        m_format.avgBytesPerSec = m_format.blockAlign * m_format.samplesPerSec;
    }

    float GetDuration() const override {
        return static_cast<float>(m_pcm.size()) / static_cast<float>(m_format.avgBytesPerSec);
    }
    uint64_t GetDataSize() const override { return m_pcm.size(); }
    void RawSeek(uint32_t) override {}
    size_t Read(cSoundReadCursor& cursor, void* buffer, size_t bytes) override {
        cScopedLock lock(m_lock);
        ++reads;
        size_t done = 0;
        bool rewound = false;
        // With 4 bytes of data, a looping cursor at 0 and a request for 10, the passes copy 4, 4
        // and 2 bytes and leave the cursor at 2.
        while (done < bytes) {
            const size_t pos = static_cast<size_t>(cursor.position);
            // Past the end the subtraction would wrap around to a huge size, so n is 0 there.
            const size_t n = pos < m_pcm.size() ? std::min(bytes - done, m_pcm.size() - pos) : 0;
            if (n == 0) {
                if (!cursor.loop || rewound || m_pcm.empty())
                    break;
                cursor.position = 0;
                rewound = true;
                continue;
            }
            std::memcpy(static_cast<char*>(buffer) + done, m_pcm.data() + pos, n);
            cursor.position += static_cast<int64_t>(n);
            done += n;
            rewound = false;
        }
        // A cursor that does not loop is marked in the same call that delivers its last byte.
        if (!cursor.loop)
            cursor.ended = static_cast<size_t>(cursor.position) >= m_pcm.size();
        return done;
    }
    void Seek(cSoundReadCursor& cursor, uint64_t sample) override {
        cursor.position = static_cast<int64_t>(SamplesToBytes(sample));
    }
    uint64_t GetPosition(const cSoundReadCursor& cursor) override {
        return BytesToSamples(static_cast<uint64_t>(cursor.position));
    }

    int reads = 0;

private:
    std::string m_pcm;
};

} // namespace soundtest
