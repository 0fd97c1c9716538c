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

bool cSoundResource::Load() {
    cOwnedPtr<cStream> stream;
    if (!GetSource().GetArchiverName().empty()) {
        // Compressed in a pack: readers need random access to plain bytes.
        auto* memory = new cMemoryStream();
        stream.Reset(memory);
        if (!GetSource().ReadTo(*memory))
            stream.Reset();
    } else if (cSharedPtr<cStream> shared = GetSource().GetStream()) {
        stream.Reset(new cSharedWindowStream(shared));
    }
    cSoundFormatReader* reader = stream ? cSoundFormatFactory::Instance()->CreateReader(stream) : nullptr;
    if (!reader)
        LOG_ERR("Sound \"%s\": no reader for its data", GetName().c_str());
    m_reader.Reset(reader);
    return m_reader.Get() != nullptr;
}

bool cSoundResource::Unload() {
    m_reader.Reset();
    return true;
}

void RegisterSoundResourceType() {
    cResourceManager::Instance()->RegisterType<cSoundResource>({"vag", "wav", "ogg"});
    RegisterSoundReaders();
}
