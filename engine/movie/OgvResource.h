#pragma once
#include <memory>

#include "engine/core/SharedPtr.h"
#include "engine/movie/MovieDecoder.h"
#include "engine/sound/SoundResource.h"

class cStream;

// An "ogv" movie: Theora video with an optional Vorbis sound track. It is a
// sound resource too, found under its own name in the sound table as well
// as the movie table: the sound system plays its audio through the decoder,
// the movie player decodes the picture from the same bytes. A movie without
// audio has no sound reader, so no sound source can be made on it.
class cOgvResource : public cResourceType<cOgvResource, cSoundResource> {
public:
    static constexpr const char* kTypeName = "ogv";

    cOgvResource(const std::string& name, const cResourceSource& source);
    ~cOgvResource() override;

    bool Load() override;
    bool Unload() override;
    void Register() override;
    void Unregister() override;
    const char* GetTypeName() const override { return kTypeName; }

    // Null while unloaded.
    cMovieDecoder* GetDecoder() const { return m_decoder; }

private:
    void Drop();

    cOwnedPtr<cStream> m_stream;
    // Owned here without audio; with audio the sound side owns it as its reader.
    std::unique_ptr<cMovieDecoder> m_silentDecoder;
    cMovieDecoder* m_decoder = nullptr;
};

using cMovieHandle = cResourcePtr<cOgvResource>;
