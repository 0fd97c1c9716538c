#include "tests/framework/profile/ProfileBytes.h"

#include <cstring>

#include "engine/core/BinaryStream.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"

namespace test {

// Lowest byte first on any host: 0x11223344 becomes 44 33 22 11.
Bytes& Bytes::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
}

Bytes& Bytes::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
}

Bytes& Bytes::Flag(bool v) {
    m_bytes.push_back(v ? 1 : 0);
    return *this;
}

Bytes& Bytes::Magic() { return Raw("PRFL"); }

// The count is in 16-bit units, not bytes: "Bob" gives 3 and then six bytes.
Bytes& Bytes::Wide(const std::u16string& text) {
    U32(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) {
        m_bytes.push_back(static_cast<char>(unit & 0xFF));
        m_bytes.push_back(static_cast<char>(unit >> 8));
    }
    return *this;
}

Bytes& Bytes::Narrow(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    return Raw(text);
}

Bytes& Bytes::Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
}

// Size and checksum cover the payload alone, not these eight leading bytes.
Bytes Bytes::Checksummed() const {
    Bytes block;
    block.U32(static_cast<uint32_t>(m_bytes.size())).U32(Adler32(m_bytes.data(), m_bytes.size())).Raw(m_bytes);
    return block;
}

std::string StreamBytes(const cMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.Size());
}

cMemoryStream MemoryOf(const std::string& bytes) {
    return cMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool TestProfile::Write(cStream& stream) { return StreamWriteString(stream, progress); }

bool TestProfile::Read(cStream& stream, int32_t dataVersion) {
    std::string read;
    if (!StreamReadString(stream, read)) {
        LOG_ERR("The test profile's own data does not read");
        return false;
    }
    // Assigned only after a successful read, so a failed one keeps the old progress.
    progress = read;
    lastDataVersion = dataVersion;
    return true;
}

} // namespace test

namespace test {

bool TestBlock::Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) {
    (void)profileName;
    // Takes all the bytes left, so the stream must end where the block does.
    std::string bytes(stream.GetRemaining(), '\0');
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    calls.push_back("read v" + std::to_string(blockVersion));
    // The payload "bad" forces a failure; the call is noted, but value stays unchanged.
    if (bytes == "bad")
        return false;
    value = bytes;
    return true;
}

bool TestBlock::Write(const wstring16& profileName, cStream& stream) {
    (void)profileName;
    // An empty value counts as success without touching the stream.
    return value.empty() || stream.Write(value.data(), static_cast<uint32_t>(value.size())) == value.size();
}

void TestBlock::Reset(const wstring16& profileName) {
    (void)profileName;
    calls.push_back("reset");
    value.clear();
}

} // namespace test
