#pragma once
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/StringUtils.h"
#include "framework/profile/Profile.h"
#include "framework/profile/ProfileDataBlock.h"

class cMemoryStream;

namespace test {

// Builds expected file bytes field by field, in the profile files' encodings.
class Bytes {
public:
    Bytes& U32(uint32_t v);
    Bytes& F32(float v);
    Bytes& Flag(bool v);
    Bytes& Magic();
    Bytes& Wide(const std::u16string& text);
    Bytes& Narrow(const std::string& text);
    Bytes& Raw(const std::string& bytes);
    Bytes& Append(const Bytes& other) { return Raw(other.str()); }
    // The bytes so far as one checksummed block.
    Bytes Checksummed() const;

    const std::string& str() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

std::string StreamBytes(const cMemoryStream& stream);
cMemoryStream MemoryOf(const std::string& bytes);

// A player profile whose own data is one narrow string.
class TestProfile : public cProfile {
public:
    bool Write(cStream& stream) override;
    bool Read(cStream& stream, int32_t dataVersion) override;
    void OnActivate() override { ++activations; }
    void OnClose() override {
        ++closes;
        if (onClose)
            onClose();
    }

    std::string progress = "start";
    int32_t lastDataVersion = 12345;
    int activations = 0;
    int closes = 0;
    std::function<void()> onClose;
};

} // namespace test

namespace test {

// A data block whose payload is whatever bytes it holds; it notes every call.
class TestBlock : public cProfileDataBlock {
public:
    explicit TestBlock(std::string bytes = std::string()) : value(std::move(bytes)) {}
    bool Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) override;
    bool Write(const wstring16& profileName, cStream& stream) override;
    void Reset(const wstring16& profileName) override;

    std::string value;
    std::vector<std::string> calls; // "read v<version>", "reset"
};

// While it lives, the file system refuses any file beyond a few bytes, as
// a full disk would.
class DiskFull {
public:
    DiskFull() {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit tiny = m_old;
        tiny.rlim_cur = 8;
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~DiskFull() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace test
