/*
 * Turns profile records into files and profile names into file names, and both back again. A save
 * goes from SaveChecksummedFile through WriteChecksummedBlock into memory and then to disk in one
 * step; a load gets raw bytes from ReadProfileFileBytes, which its caller passes to
 * ReadChecksummedBlock. Readers that hand out data build them in a local object and give them over
 * last, so a failure leaves the caller's object as it was. Names are encoded by ProfileFileName,
 * and the decoder proves each candidate by encoding it again.
 */
#include "framework/profile/ProfileFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/BinaryStream.h"
#include "engine/core/Config.h"
#include "engine/core/FileStream.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "platform/system/SystemFile.h"

namespace {

// A file name may take 255 bytes; a save first writes the target's name
// followed by ".tmp-" and six characters.
constexpr size_t kMaxFileNameBytes = 255;
constexpr size_t kTempSuffixBytes = 11;
// 255 - 11 - 8 leaves 236 characters. A name byte takes two to four of them, so a name of up to 59
// UTF-8 bytes always fits.
constexpr size_t kMaxBaseNameBytes = kMaxFileNameBytes - kTempSuffixBytes - 8; // 8: ".profile"

// A checksummed block's own header: size and checksum.
constexpr uint32_t kBlockHeaderBytes = 8;

// Brings a folder to exactly one closing slash: "saves//" becomes "saves/", and "/" stays as it
// is. An empty folder stays empty, since adding a slash would turn "no folder" into the root.
std::string WithSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return folder;
    return folder == "/" ? folder : folder + "/";
}

// One byte of a profile file name at pos: "_" and two digits (a control
// byte), "-" and one to three digits (a byte from 128 up), or two or three
// digits from 32 to 127. Each way it can be read goes to the visitor with
// the position after it; the visitor answers true to stop.
template <class Visit>
bool ForEachNameByteAt(const std::string& text, size_t pos, Visit&& visit) {
    // Reads a fixed count of digits. A leading zero is refused unless padded, because the encoder
    // pads only control bytes; accepting it would allow spellings that no name produces.
    const auto number = [&](size_t from, size_t digits, int& value, bool padded = false) {
        if (from + digits > text.size() || (!padded && digits > 1 && text[from] == '0'))
            return false;
        value = 0;
        for (size_t k = from; k < from + digits; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
            value = value * 10 + (text[k] - '0');
        }
        return true;
    };
    int value = 0;
    if (text[pos] == '_')
        return number(pos + 1, 2, value, true) && value < 32 && visit(static_cast<char>(value), pos + 3);
    if (text[pos] == '-') {
        // Tries the shortest reading first. In "-61-85", "-6" leads nowhere because "1-" is no
        // number, so "-61" is taken and gives the byte 0xC3.
        for (size_t digits = 1; digits <= 3; ++digits)
            if (number(pos + 1, digits, value) && value >= 1 && value <= 128 &&
                visit(static_cast<char>(-value), pos + 1 + digits))
                return true;
        return false;
    }
    // In "6611198" the first two digits give 66, then 11 is below 32 and so 111 is taken, and 98
    // ends it: "Bob".
    for (size_t digits = 2; digits <= 3; ++digits)
        if (number(pos, digits, value) && value >= 32 && value <= 127 && visit(static_cast<char>(value), pos + digits))
            return true;
    return false;
}

// Depth first over the ways the digits split into bytes; the first split
// whose bytes make a name that gives the same file name wins. Splits are
// rarely ambiguous (a "-1.." byte), and the search gives up after a bound.
bool DecodeNameBytes(const std::string& text, size_t pos, std::string& bytes, int& budget, wstring16& name) {
    // The count is shared by all branches of the search, so it bounds the total number of calls,
    // not the depth.
    if (--budget < 0)
        return false;
    if (pos == text.size()) {
        const wstring16 candidate = ToWide(bytes);
        // Encoding the candidate again must give the same text. This also turns down bytes that
        // are not proper UTF-8 and would change on the way through the wide string.
        if (ProfileFileName(candidate, false) != text)
            return false;
        name = candidate;
        return true;
    }
    return ForEachNameByteAt(text, pos, [&](char byte, size_t next) {
        bytes.push_back(byte);
        if (DecodeNameBytes(text, next, bytes, budget, name))
            return true;
        // Takes the byte back before the visitor is offered the next reading at this position.
        bytes.pop_back();
        return false;
    });
}

} // namespace

bool WriteChecksummedBlock(const cMemoryStream& payload, cStream& target) {
    const uint32_t size = payload.Size();
    const uint32_t sum = Adler32(payload.GetData(), size);
    if (!StreamWriteUInt(target, size) || !StreamWriteUInt(target, sum))
        return false;
    // An empty payload is complete with its eight header bytes.
    return size == 0 || target.Write(payload.GetData(), size) == size;
}

bool ReadChecksummedBlock(cStream& source, cMemoryStream& payload) {
    if (source.GetSize() < kBlockHeaderBytes)
        return false;
    uint32_t size = 0;
    uint32_t sum = 0;
    if (!StreamReadUInt(source, size) || !StreamReadUInt(source, sum))
        return false;
    // Checked before anything is reserved: the field is only a claim.
    if (size > source.GetRemaining())
        return false;
    cMemoryStream block;
    if (size > 0) {
        if (!block.SetCapacity(size))
            return false;
        block.CopyFrom(source, size);
        // The copy can fall short even though the size was checked, if the source fails while
        // reading.
        if (block.Size() != size)
            return false;
    }
    // Also checked for an empty payload: Adler-32 of no bytes is 1, so eight zero bytes are not a
    // valid block.
    if (Adler32(block.GetData(), block.Size()) != sum)
        return false;
    // Callers read the payload from its start, while the copy left the position elsewhere.
    block.Seek(0, cStream::kBegin);
    payload.Swap(block);
    return true;
}

bool WriteMagic(cStream& stream) { return stream.Write(kProfileMagic, 4) == 4; }

bool ReadMagic(cStream& stream) {
    char magic[4];
    return stream.Read(magic, 4) == 4 && std::memcmp(magic, kProfileMagic, 4) == 0;
}

bool WriteWideString(cStream& stream, const wstring16& text) {
    if (!StreamWriteUInt(stream, static_cast<uint32_t>(text.size())))
        return false;
    bool ok = true;
    for (char16_t unit : text) {
        // The low byte goes first whatever the machine's own order: 0x00EB is written as EB 00.
        const uint8_t b[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
        ok = stream.Write(b, 2) == 2 && ok;
    }
    return ok;
}

bool ReadWideString(cStream& stream, wstring16& text) {
    uint32_t count = 0;
    // The 2 is the size of one unit in bytes; the count is checked against what the stream still
    // holds before the string is allocated.
    if (!StreamReadCount(stream, count, 2))
        return false;
    wstring16 read(count, u'\0');
    for (char16_t& unit : read) {
        uint8_t b[2];
        if (stream.Read(b, 2) != 2)
            return false;
        unit = static_cast<char16_t>(b[0] | (b[1] << 8));
    }
    text.swap(read);
    return true;
}

std::string ProfileFileName(const wstring16& name, bool withExtension) {
    if (name.empty())
        return std::string();
    std::string digits;
    for (char c : ToUtf8(name)) {
        // The sign is forced because plain char may be unsigned on some platforms, which would
        // give other file names for the same player.
        const int value = static_cast<signed char>(c);
        char buffer[8];
        // A tab becomes "_09". The longest result, "-128", fits the buffer with its closing zero.
        std::snprintf(buffer, sizeof buffer, value >= 0 && value < 32 ? "_%02i" : "%i", value);
        digits += buffer;
        if (digits.size() > kMaxBaseNameBytes)
            return std::string();
    }
    return withExtension ? digits + kProfileFileExtension : digits;
}

bool ProfileNameFromFileName(const std::string& baseName, wstring16& name) {
    // Each step uses at least two characters, so the length limit also keeps the recursion below
    // 120 levels.
    if (baseName.empty() || baseName.size() > kMaxBaseNameBytes)
        return false;
    std::string bytes;
    int budget = 4096;
    return DecodeNameBytes(baseName, 0, bytes, budget, name);
}

std::string GetProfileFolder() { return WithSlash(cConfig::Instance()->GetString(cConfig::kEngineDirectory)); }

std::string GetSaveSlotFolder() {
    const std::string current = WithSlash(GetCurrentDir());
    return current.empty() ? current : current + kSaveSlotFolderName + "/";
}

std::string GetProfileFilePath(const wstring16& name, bool inSlotFolder) {
    const std::string folder = inSlotFolder ? GetSaveSlotFolder() : GetProfileFolder();
    const std::string file = ProfileFileName(name, true);
    // Checked apart, so that a lone folder or a bare file name is never returned as a path.
    if (folder.empty() || file.empty())
        return std::string();
    return folder + file;
}

bool SaveChecksummedFile(const std::string& path, const cMemoryStream& payload) {
    if (path.empty()) {
        LOG_ERR("Could not save a profile file: it has no path");
        return false;
    }
    // A file the reader would refuse is never written over one it reads.
    if (payload.Size() > kMaxProfileFileBytes - kBlockHeaderBytes) {
        LOG_ERR("Could not save file: %s (%u bytes, more than a profile file may hold)", path.c_str(),
                payload.Size());
        NoteSaveRefused(path, "more than a player's file may hold");
        return false;
    }
    cMemoryStream file;
    // The size test above also means that adding the header cannot overflow.
    if (!file.SetCapacity(payload.Size() + kBlockHeaderBytes) || !WriteChecksummedBlock(payload, file)) {
        LOG_ERR("Could not save file: %s (out of memory)", path.c_str());
        return false;
    }
    return SaveFileAtomically(path, file);
}

eProfileFileRead ReadProfileFileBytes(const std::string& path, cMemoryStream& bytes) {
    // Not kMissing, which would let cProfile::LoadFromFile accept the profile as new.
    if (path.empty())
        return eProfileFileRead::kFailed;
    // Asked before opening, so that a file that exists but does not open counts as failed and is
    // not later overwritten as if it were absent.
    if (!platform::PathExists(path))
        return eProfileFileRead::kMissing;
    cFileStream file(path);
    if (!file.IsOpen()) {
        LOG_ERR("Could not open profile file: %s", path.c_str());
        return eProfileFileRead::kFailed;
    }
    // Tested before loading, so an oversized file takes no memory.
    if (file.GetSize() > kMaxProfileFileBytes) {
        LOG_ERR("Profile file too large: %s (%u bytes)", path.c_str(), file.GetSize());
        return eProfileFileRead::kFailed;
    }
    cMemoryStream read;
    if (!read.LoadFrom(file)) {
        LOG_ERR("Could not read profile file: %s", path.c_str());
        return eProfileFileRead::kFailed;
    }
    bytes.Swap(read);
    return eProfileFileRead::kRead;
}
