// "profiles.data" from outside: the first byte chooses the layout, the rest
// is the record (also tried as a checksummed block). A list that reads is
// written again; that record reads back to the same names, and writing the
// state it left gives the same bytes. The same bytes are also read as the
// slot list "saveslots.data", which must read back to the same names, and as
// a profile file's base name (a lost list is rebuilt from those): a name it
// reads back as must give that file name again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileList.h"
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

} // namespace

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
