/*
 * Finds a reader for a sound stream by offering it to the registered probes in the order they were
 * added.
 */
#include "engine/sound/SoundFormatFactory.h"

#include <algorithm>

#include "engine/sound/OggFormatReader.h"
#include "engine/sound/WavFormatReader.h"

void cSoundFormatFactory::AddProbe(Probe probe) {
    if (probe && std::find(m_probes.begin(), m_probes.end(), probe) == m_probes.end())
        m_probes.push_back(probe);
}

cSoundFormatReader* cSoundFormatFactory::CreateReader(cOwnedPtr<cStream>& stream) {
    for (Probe probe : m_probes) {
        // A probe that took the stream yet answered null ends the search.
        if (!stream)
            return nullptr;
        const uint32_t position = stream->GetPosition();
        if (cSoundFormatReader* reader = probe(stream))
            return reader;
        // A failed probe may have moved the stream. The bound keeps the signed offset from turning
        // negative.
        if (stream && position <= 0x7FFFFFFFu)
            stream->Seek(static_cast<int32_t>(position), cStream::kBegin);
    }
    return nullptr;
}

void RegisterSoundReaders() {
    cSoundFormatFactory* factory = cSoundFormatFactory::Instance();
    factory->AddProbe(&cOggFormatReader::Probe);
    factory->AddProbe(&cWavFormatReader::Probe);
}
