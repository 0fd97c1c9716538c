#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Singleton.h"
#include "framework/profile/ProfileDataBlock.h"

// Data block 8 of the global profile: which kind of profile each profile
// file (by base name) held when it was last written or read, and three values
// kept for whatever a game records there. Payload, block version 1:
//   flag, flag, then (version >= 1) uint32 count, per entry a narrow string
//   and an int32 in key order, and an int32.
class cProfileInfoBlock : public Singletone<cProfileInfoBlock>, public cProfileDataBlock {
public:
    static constexpr uint32_t kBlockVersion = 1;

    ~cProfileInfoBlock() override;

    void SetEntry(int kind, const std::string& key) { m_profileKinds[key] = kind; }
    const std::map<std::string, int32_t>& GetProfileKinds() const { return m_profileKinds; }
    bool GetFlag1() const { return m_flag1; }
    bool GetFlag2() const { return m_flag2; }
    int32_t GetValue() const { return m_value; }

    bool Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) override;
    bool Write(const wstring16& profileName, cStream& stream) override;
    // Nothing: the entries outlive a missing block.
    void Reset(const wstring16& profileName) override;

private:
    friend class Singletone<cProfileInfoBlock>;
    cProfileInfoBlock();

    bool m_flag1 = false;
    bool m_flag2 = true;
    std::map<std::string, int32_t> m_profileKinds;
    int32_t m_value = 0;
};
