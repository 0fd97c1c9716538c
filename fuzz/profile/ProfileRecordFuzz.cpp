// A ".profile" record from outside, read by a player profile and by the
// global profile (whose blocks reach the framework's block readers). A
// record that reads is written again, read into a fresh profile and written
// once more: the two writes are the same bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "fuzz/profile/ProfileFuzz.h"

namespace {

template <class Profile>
void RoundTrip(Profile& profile) {
    cMemoryStream first;
    FuzzRequire(profile.Serialize(first));
    first.Seek(0, cStream::kBegin);
    Profile fresh;
    fresh.SetName(profile.GetName());
    FuzzRequire(fresh.Deserialize(first));
    cMemoryStream second;
    FuzzRequire(fresh.Serialize(second));
    FuzzRequire(BytesOf(first) == BytesOf(second));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareProfileFuzz();
    cMemoryStream record(data, static_cast<uint32_t>(size));
    cFuzzProfile player;
    player.SetName(u"Bob");
    if (player.Deserialize(record))
        RoundTrip(player);
    record.Seek(0, cStream::kBegin);
    cGlobalProfile global;
    if (global.Deserialize(record))
        RoundTrip(global);
    return 0;
}
