/*
 * Opens a movie's bytes, builds one decoder over them and hands it to the side that will own it.
 * Load begins with Drop, so loading again replaces the old stream and decoder. The resource is
 * entered in two registries under the same object, so it must leave both.
 */
#include "engine/movie/OgvResource.h"

#include "engine/core/Log.h"
#include "engine/core/Stream.h"

cOgvResource::cOgvResource(const std::string& name, const cResourceSource& source) : cResourceType(name, source) {}

cOgvResource::~cOgvResource() { Drop(); }

void cOgvResource::Drop() {
    // The decoder reads the stream: it goes first.
    SetReader(nullptr);
    m_silentDecoder.reset();
    m_decoder = nullptr;
    m_stream.Reset();
}

bool cOgvResource::Load() {
    Drop();
    m_stream = OpenForReader();
    GetSource().ReleaseFileStream();
    if (!m_stream) {
        LOG_ERR("Movie \"%s\": its data cannot be read", GetName().c_str());
        // The resource counts as loaded even so; GetDecoder then stays null.
        return true;
    }
    auto decoder = std::make_unique<cMovieDecoder>(*m_stream);
    if (!decoder->HasVideo() && !decoder->HasAudio())
        LOG_ERR("Movie \"%s\": no video or sound stream found", GetName().c_str());
    // Kept before the ownership moves, since both branches below empty the unique_ptr.
    m_decoder = decoder.get();
    if (decoder->HasAudio())
        SetReader(decoder.release());
    else
        m_silentDecoder = std::move(decoder);
    return true;
}

bool cOgvResource::Unload() {
    Drop();
    GetSource().ReleaseFileStream();
    return true;
}

void cOgvResource::Register() {
    ResourceRegistry<cOgvResource>::Register(this);
    ResourceRegistry<cSoundResource>::Register(this);
}

void cOgvResource::Unregister() {
    ResourceRegistry<cOgvResource>::Unregister(this);
    ResourceRegistry<cSoundResource>::Unregister(this);
}
