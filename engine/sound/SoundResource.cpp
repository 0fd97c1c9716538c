#include "engine/sound/SoundResource.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundFormatFactory.h"
#include "engine/sound/SoundManager.h"
#include "engine/core/WindowStream.h"

namespace {

// A window over the whole of a shared source stream that keeps the source
// alive: every reader gets its own position over one pack entry or file.
class cSharedWindowStream : public cWindowStream {
public:
    explicit cSharedWindowStream(const cSharedPtr<cStream>& source)
        : cWindowStream(*source, 0, source->GetSize()), m_source(source) {}

private:
    cSharedPtr<cStream> m_source;
};

} // namespace

cSoundResource::cSoundResource(const std::string& name, const cResourceSource& source)
    : cResourceType(name, source) {}

cSoundResource::~cSoundResource() = default;

cOwnedPtr<cStream> cSoundResource::OpenForReader() {
    cResourceSource& source = GetSource();
    if (!source.GetPath().empty() && source.GetArchiverName().empty()) {
        // A loose file: nothing else reads its stream, so the reader streams
        // from the disk through a window of its own.
        cSharedPtr<cStream> file = source.GetStream();
        return file ? cOwnedPtr<cStream>(new cSharedWindowStream(file)) : cOwnedPtr<cStream>();
    }
    // A pack entry, stored or compressed, is read into memory now, under the
    // first load's lock. Read later, it would take the resource manager's
    // lock on the sound thread, which holds the sound list's lock while it
    // refills: a script that holds the manager's lock (through "using") and
    // plays a sound would then stall the thread or deadlock with it.
    auto* memory = new cMemoryStream();
    cOwnedPtr<cStream> stream(memory);
    if (!source.ReadTo(*memory))
        stream.Reset();
    return stream;
}

bool cSoundResource::Load() {
    cOwnedPtr<cStream> stream = OpenForReader();
    cSoundFormatReader* reader = stream ? cSoundFormatFactory::Instance()->CreateReader(stream) : nullptr;
    if (!reader)
        LOG_ERR("Sound \"%s\": no reader for its data", GetName().c_str());
    m_reader.Reset(reader);
    // The reader's window holds the file from here on; the source must not
    // keep it open after the reader has gone, or a game of many loose sound
    // files runs out of descriptors.
    GetSource().ReleaseFileStream();
    return m_reader.Get() != nullptr;
}

bool cSoundResource::Unload() {
    m_reader.Reset();
    GetSource().ReleaseFileStream();
    return true;
}

void RegisterSoundResourceType() {
    cResourceManager::Instance()->RegisterType<cSoundResource>({"vag", "wav", "ogg"});
    RegisterSoundReaders();
}
