#pragma once
#include "engine/resources/ArchiverMethod.h"

// The "Zlib" method: a 32-bit uncompressed size followed by a zlib stream.
class cZlibArchiver : public cArchiverMethod {
public:
    static constexpr const char* kName = "Zlib";
    const char* GetName() const override { return kName; }
    bool Compress(cStream& input, cMemoryStream& output) override;
    bool Decompress(cStream& input, cMemoryStream& output) override;
    uint64_t MaxDecodedSize(uint64_t storedSize) const override;
    bool ReadClaimedSize(cStream& input, uint64_t& size) override;
};
