/*
 * Holds what sound readers share: making and rewinding cursors, converting between bytes and
 * samples, and checking a PCM header.
 */
#include "engine/sound/SoundFormatReader.h"

cOwnedPtr<cSoundReadCursor> cSoundFormatReader::CreateCursor() {
    cOwnedPtr<cSoundReadCursor> cursor(new cSoundReadCursor());
    // Rewind is virtual, so a derived reader's own version prepares the new cursor.
    Rewind(*cursor);
    return cursor;
}

void cSoundFormatReader::Rewind(cSoundReadCursor& cursor) {
    cursor.ended = false;
    cursor.rewoundEmpty = false;
    cursor.position = m_dataStart;
}

uint64_t cSoundFormatReader::BytesToSamples(uint64_t bytes) const {
    if (m_format.bitsPerSample == 0 || m_format.channels == 0)
        return 0;
    // One sample covers all channels: 400 bytes of 16-bit stereo give 400 * 8 / 16 / 2 = 100.
    return bytes * 8 / m_format.bitsPerSample / m_format.channels;
}

uint64_t cSoundFormatReader::SamplesToBytes(uint64_t samples) const {
    return samples * m_format.bitsPerSample / 8 * m_format.channels;
}

bool IsPlayableFormat(const cSoundFormat& format) {
    if (format.formatTag != 1)
        return false;
    if (format.channels != 1 && format.channels != 2)
        return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return false;
    if (format.samplesPerSec == 0 || format.samplesPerSec > kMaxSampleRate)
        return false;
    const uint32_t block = format.channels * format.bitsPerSample / 8u;
    // For 16-bit stereo at 44100 Hz, block is 4 and the byte rate must be 176400.
    return format.blockAlign == block && format.avgBytesPerSec == format.samplesPerSec * block;
}
