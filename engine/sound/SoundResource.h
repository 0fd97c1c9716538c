#pragma once
#include "engine/resources/ResourceType.h"
#include "engine/core/SharedPtr.h"
#include "engine/sound/SoundFormatReader.h"

// A "sound" resource: loading finds a decoder for the bytes (nothing is
// decoded up front); sources pull PCM from that reader while they play, on
// the main thread and the sound thread. A loose file is streamed from the
// disk; a pack entry's bytes are held in memory while the sound is loaded,
// so the sound thread never reads the pack (whose reads take the resource
// manager's lock).
class cSoundResource : public cResourceType<cSoundResource> {
public:
    static constexpr const char* kTypeName = "sound";

    cSoundResource(const std::string& name, const cResourceSource& source);
    ~cSoundResource() override;

    bool Load() override;
    bool Unload() override;
    // Sounds are stored in packs as they are: the codecs compress already.
    bool CanCompress() const override { return false; }

    // Null while unloaded, and for bytes no reader understands.
    cSoundFormatReader* GetReader() const { return m_reader.Get(); }

protected:
    // For resources that are their own decoder (movies with an audio track).
    void SetReader(cSoundFormatReader* reader) { m_reader.Reset(reader); }
    // The stream the reader takes: its own window over a loose file, or a
    // memory copy of a pack entry.
    cOwnedPtr<cStream> OpenForReader();

private:

    cOwnedPtr<cSoundFormatReader> m_reader;
};

// What game code holds to play a sound.
using cSoundHandle = cResourcePtr<cSoundResource>;
