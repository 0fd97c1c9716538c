/*
 * Creates the singletons the profile fuzzers rely on, and stores the test profile's data as one
 * string, read back by the counterpart of the call that wrote it.
 */
#include "fuzz/profile/ProfileFuzz.h"

#include "engine/core/BinaryStream.h"
#include "fuzz/FuzzSupport.h"
#include "framework/profile/Achievements.h"
#include "framework/profile/PersistentCounters.h"
#include "framework/profile/ProfileInfoBlock.h"

void PrepareProfileFuzz() {
    QuietFuzzLog();
    cAchievements::Instance();
    cPersistentCounters::Instance();
    cProfileInfoBlock::Instance();
}

bool cFuzzProfile::Write(cStream& stream) { return StreamWriteString(stream, data); }

bool cFuzzProfile::Read(cStream& stream, int32_t dataVersion) {
    (void)dataVersion;
    return StreamReadString(stream, data);
}

// The explicit size keeps zero bytes, so comparing two results compares whole records.
std::string BytesOf(const cMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.Size());
}
