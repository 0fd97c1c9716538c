#pragma once
#include <cstdint>

#include "engine/core/StringUtils.h"

class cStream;

// A piece of framework state kept inside profile records under a numeric id.
// The owner (a singleton) registers it with cProfileDataRegistry; an empty
// profile name means the global profile (inside "profiles.data").
class cProfileDataBlock {
public:
    virtual ~cProfileDataBlock() = default;
    // The stream holds exactly the block's stored payload. False, with the
    // block unchanged, when the payload is not one this block can read.
    virtual bool Read(const wstring16& profileName, cStream& stream, uint32_t blockVersion) = 0;
    virtual bool Write(const wstring16& profileName, cStream& stream) = 0;
    // Back to the state of a profile that has no stored data.
    virtual void Reset(const wstring16& profileName) = 0;
};
