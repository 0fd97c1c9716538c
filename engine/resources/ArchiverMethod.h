#pragma once
#include <cstdint>
#include <limits>
#include <string>

class cStream;
class cMemoryStream;

// No stored entry is decoded to more than this many bytes. The largest
// things a pack honestly holds are textures (a 4096 x 4096 picture of four
// bytes a pixel is 64 MB) and uncompressed sounds (five minutes of 44.1 kHz
// stereo is 53 MB); movies are stored as they are. A quarter of a gigabyte
// leaves room for four times that, while a damaged or forged size can no
// longer make a small pack take gigabytes and seconds to zero at start.
constexpr uint64_t kMaxDecodedEntryBytes = uint64_t{256} << 20;

// One compression method of the pack archiver, known by its name.
class cArchiverMethod {
public:
    virtual const char* GetName() const = 0;
    virtual ~cArchiverMethod() = default;
    // Reads the whole input; appends the compressed form to output.
    virtual bool Compress(cStream& input, cMemoryStream& output) = 0;
    // Reads the whole input; output holds the decoded bytes on success and is
    // left empty on failure.
    virtual bool Decompress(cStream& input, cMemoryStream& output) = 0;
    // The most bytes an input of storedSize bytes can decode to.
    virtual uint64_t MaxDecodedSize(uint64_t /*storedSize*/) const { return std::numeric_limits<uint64_t>::max(); }
    // The decoded size the input claims in its first bytes; false when they
    // cannot be read or the method's form holds no size. Leaves the input at
    // its start.
    virtual bool ReadClaimedSize(cStream& /*input*/, uint64_t& /*size*/) { return false; }
};
