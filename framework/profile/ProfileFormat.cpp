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
constexpr size_t kMaxBaseNameBytes = kMaxFileNameBytes - kTempSuffixBytes - 8; // 8: ".profile"

// A checksummed block's own header: size and checksum.
constexpr uint32_t kBlockHeaderBytes = 8;

std::string WithSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return folder;
    return folder == "/" ? folder : folder + "/";
}

} // namespace

bool WriteChecksummedBlock(const cMemoryStream& payload, cStream& target) {
    const uint32_t size = payload.Size();
    const uint32_t sum = Adler32(payload.GetData(), size);
    if (!StreamWriteUInt(target, size) || !StreamWriteUInt(target, sum))
        return false;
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
        if (block.Size() != size)
            return false;
    }
    if (Adler32(block.GetData(), block.Size()) != sum)
        return false;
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
        const uint8_t b[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
        ok = stream.Write(b, 2) == 2 && ok;
    }
    return ok;
}

bool ReadWideString(cStream& stream, wstring16& text) {
    uint32_t count = 0;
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
        const int value = static_cast<signed char>(c);
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, value >= 0 && value < 32 ? "_%02i" : "%i", value);
        digits += buffer;
        if (digits.size() > kMaxBaseNameBytes)
            return std::string();
    }
    return withExtension ? digits + kProfileFileExtension : digits;
}

std::string GetProfileFolder() { return WithSlash(cConfig::Instance()->GetString(cConfig::kEngineDirectory)); }

std::string GetSaveSlotFolder() {
    const std::string current = WithSlash(GetCurrentDir());
    return current.empty() ? current : current + kSaveSlotFolderName + "/";
}

std::string GetProfileFilePath(const wstring16& name, bool inSlotFolder) {
    const std::string folder = inSlotFolder ? GetSaveSlotFolder() : GetProfileFolder();
    const std::string file = ProfileFileName(name, true);
    if (folder.empty() || file.empty())
        return std::string();
    return folder + file;
}

bool SaveChecksummedFile(const std::string& path, const cMemoryStream& payload) {
    if (path.empty()) {
        LOG_ERR("Could not save a profile file: it has no path");
        return false;
    }
    cMemoryStream file;
    if (!file.SetCapacity(payload.Size() + kBlockHeaderBytes) || !WriteChecksummedBlock(payload, file)) {
        LOG_ERR("Could not save file: %s (out of memory)", path.c_str());
        return false;
    }
    return SaveFileAtomically(path, file);
}

eProfileFileRead ReadProfileFileBytes(const std::string& path, cMemoryStream& bytes) {
    if (path.empty())
        return eProfileFileRead::kFailed;
    if (!platform::PathExists(path))
        return eProfileFileRead::kMissing;
    cFileStream file(path);
    if (!file.IsOpen()) {
        LOG_ERR("Could not open profile file: %s", path.c_str());
        return eProfileFileRead::kFailed;
    }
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
