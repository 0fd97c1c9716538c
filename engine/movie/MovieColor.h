#pragma once
#include <cstdint>

// One decoded Y'CbCr picture: three planes, chroma possibly subsampled.
struct cYuvPlane {
    const uint8_t* data = nullptr;
    int32_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct cYuvPicture {
    cYuvPlane planes[3]; // Y', Cb (U), Cr (V)
};

// How a frame lands in a 32-bit ARGB picture: colour keeping the alpha
// already there (an alpha movie fills it), alpha only from the luma of an
// alpha movie, or colour made opaque.
enum class eFrameMode { kColourKeepAlpha = 1, kAlphaOnly = 2, kColourOpaque = 3 };

// Where a decoded frame goes: pixels are locked on the first write only, so
// a frame that did not change never touches the texture.
class cFrameTarget {
public:
    struct Bits {
        uint8_t* bits = nullptr;
        int32_t pitch = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };
    virtual ~cFrameTarget() = default;
    virtual Bits Lock() = 0;
    eFrameMode mode = eFrameMode::kColourOpaque;
};

// The integer tables of the BT.601 studio-range conversion, built once per
// process on first use (thread-safe).
struct cYuvTables {
    int16_t y[256];
    int16_t rv[256];
    int16_t gu[256];
    int16_t gv[256];
    int16_t bu[256];
    uint8_t clamp[65536]; // indexed by a signed 16-bit sum
    uint8_t alpha[256];   // luma of an alpha movie to alpha

    uint8_t Clamp(int sum) const { return clamp[static_cast<uint16_t>(static_cast<int16_t>(sum))]; }
    static const cYuvTables& Get();
};

// Converts the picture into 'out' (the smaller of the two sizes is copied).
// A picture whose planes are missing or whose chroma planes are larger than
// the luma plane converts nothing and answers false.
bool ConvertYuvFrame(const cYuvPicture& picture, const cFrameTarget::Bits& out, eFrameMode mode);
