#pragma once
#include <cstdint>

#include "engine/core/Singleton.h"
#include "framework/profile/ProfileDataBlock.h"

// Data block 2 of the global profile: four counters nothing in the program
// changes; the block keeps what a stored "profiles.data" holds. Payload,
// block version 1: uint32 value4, 8 bytes value1, uint32 value2, uint32
// value3. Version 0 lacks value4; other versions are not read.
class cPersistentCounters : public Singletone<cPersistentCounters>, public cProfileDataBlock {
public:
    static constexpr uint32_t kBlockVersion = 1;

    struct sValues {
        uint64_t value1 = 0;
        uint32_t value2 = 0;
        uint32_t value3 = 0;
        uint32_t value4 = 0;
        bool operator==(const sValues&) const = default;
    };

    ~cPersistentCounters() override;

    const sValues& GetValues() const { return m_values; }
    void SetValues(const sValues& values) { m_values = values; }

    bool Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) override;
    bool Write(const wstring16& profileName, cStream& stream) override;
    // Nothing: the counters outlive a missing block.
    void Reset(const wstring16& profileName) override;

private:
    friend class Singletone<cPersistentCounters>;
    cPersistentCounters();

    sValues m_values;
};
