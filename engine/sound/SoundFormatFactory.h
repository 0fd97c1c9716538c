#pragma once
#include <vector>

#include "engine/core/SharedPtr.h"
#include "engine/core/Singleton.h"
#include "engine/core/Stream.h"

class cSoundFormatReader;

// The decoders a sound's bytes are offered to, in order.
class cSoundFormatFactory : public Singletone<cSoundFormatFactory> {
public:
    // A probe answers a new reader that has taken the stream, or null and
    // leaves the stream with the caller.
    using Probe = cSoundFormatReader* (*)(cOwnedPtr<cStream>& stream);

    // Appends the probe unless it is already listed.
    void AddProbe(Probe probe);
    const std::vector<Probe>& GetProbes() const { return m_probes; }

    // Offers the stream to each probe in turn, from the same position; the
    // first reader wins. Null (the stream still with the caller) when none fits.
    cSoundFormatReader* CreateReader(cOwnedPtr<cStream>& stream);

private:
    friend class Singletone<cSoundFormatFactory>;
    cSoundFormatFactory() = default;

    std::vector<Probe> m_probes;
};

// Ogg first, then WAV.
void RegisterSoundReaders();
