// Feeds arbitrary bytes to the pack reader as if they were a pack file, then
// reads every entry the reader accepted (which decodes Zlib entries).
#include <cstddef>
#include <cstdint>

#include "engine/core/MemoryStream.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceFile.h"
#include "engine/resources/ResourceManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cResourceManager::Instance();
    cSharedPtr<cStream> pack(new cMemoryStream(data, static_cast<uint32_t>(size)));
    {
        cResourceFile file;
        if (file.ReadPack(pack, "fuzz")) {
            for (cResource* resource : file.GetResources()) {
                cMemoryStream bytes;
                resource->GetSource().ReadTo(bytes);
                cResourceInfo info;
                resource->GetInfo(info);
            }
        }
    }
    return 0;
}
