// "profiles.data" from outside: the first byte chooses the layout, the rest
// is the record (also tried as a checksummed block). When the first byte's
// second bit is set, the mutator keeps the record a checksummed block whose
// payload is all that follows its header, so the list behind the checksum
// is reached as often as the bare one. A list that reads is
// written again; that record reads back to the same names, and writing the
// state it left gives the same bytes. The same bytes are also read as the
// slot list "saveslots.data", which must read back to the same names, and as
// a profile file's base name (a lost list is rebuilt from those): a name it
// reads back as must give that file name again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileList.h"
#include "fuzz/FuzzMutate.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/profile/ProfileFuzz.h"

namespace {

constexpr uint32_t kApp = 10;

cMemoryStream WriteList(const ProfileNameSet& names, const wstring16& current) {
    cMemoryStream out;
    FuzzRequire(WriteProfileList(out, kApp, 0, &cGlobalProfile::FrameworkProfile(), names, current));
    out.Seek(0, cStream::kBegin);
    return out;
}

void ReadList(cMemoryStream& in, bool oldLayout) {
    sProfileListContents read;
    cGlobalProfile* global = &cGlobalProfile::FrameworkProfile();
    if (ReadProfileList(in, kApp, oldLayout, true, global, read) != eProfileListRead::kRead)
        return;
    const ProfileNameSet names(read.names.begin(), read.names.end());
    cMemoryStream first = WriteList(names, read.current);
    sProfileListContents again;
    FuzzRequire(ReadProfileList(first, kApp, false, true, &cGlobalProfile::FrameworkProfile(), again) ==
                eProfileListRead::kRead);
    FuzzRequire(ProfileNameSet(again.names.begin(), again.names.end()) == names);
    FuzzRequire(again.names.size() == names.size());
    FuzzRequire(BytesOf(WriteList(names, again.current)) == BytesOf(first));
}

void ReadSlots(cMemoryStream& in) {
    std::vector<wstring16> names;
    if (!ReadSlotList(in, kApp, names))
        return;
    cMemoryStream out;
    FuzzRequire(WriteSlotList(out, kApp, names));
    out.Seek(0, cStream::kBegin);
    std::vector<wstring16> again;
    FuzzRequire(ReadSlotList(out, kApp, again) && again == names);
}

void ReadFileName(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    wstring16 name;
    if (ProfileNameFromFileName(file, name))
        FuzzRequire(ProfileFileName(name, false) == file);
}

// The wrapped form: layout byte, payload size, Adler-32, payload.
constexpr size_t kWrappedHeader = 9;

void PutLE32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    cFuzzRandom random(seed);
    size = LLVMFuzzerMutate(data, size, maxSize);
    // Now and then a bare record becomes a wrapped one, and the reverse.
    if (size > 0 && random.Below(16) == 0)
        data[0] ^= 2;
    if (size < kWrappedHeader || !(data[0] & 2))
        return size;
    const size_t payload = size - kWrappedHeader;
    PutLE32(data + 1, static_cast<uint32_t>(payload));
    PutLE32(data + 5, Adler32(data + kWrappedHeader, payload));
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareProfileFuzz();
    ReadFileName(data, size);
    if (size == 0)
        return 0;
    cMemoryStream record(data + 1, static_cast<uint32_t>(size - 1));
    ReadList(record, (data[0] & 1) != 0);
    record.Seek(0, cStream::kBegin);
    ReadSlots(record);
    record.Seek(0, cStream::kBegin);
    cMemoryStream payload;
    if (ReadChecksummedBlock(record, payload))
        ReadList(payload, false);
    return 0;
}
