#pragma once
#include <cstdint>
#include <memory>

#include "engine/image/Image.h"

bool IsJpegData(cByteSpan bytes);

// A JPEG decoder over bytes the caller keeps alive (libjpeg-turbo). Damaged
// data end the decoding with -1 and a log line, never with the process.
class cJpegImageReader {
public:
    cJpegImageReader(const uint8_t* bytes, size_t length);
    ~cJpegImageReader();
    cJpegImageReader(const cJpegImageReader&) = delete;
    cJpegImageReader& operator=(const cJpegImageReader&) = delete;

    // 1 with the image size, or -1 when the bytes are not a readable JPEG or
    // the size is beyond the image limits.
    int ReadHeader(uint32_t& width, uint32_t& height);
    // The channel count the header gives (0 before ReadHeader).
    int GetChannels() const;

    // Into 4-byte pixels, rows pitch bytes apart: three channels become B, G,
    // R with the fourth byte 255; four channels fill the four bytes in the
    // decoder's order. Any other channel count gives -1 and writes nothing.
    int Decode(uint8_t* bits, uint32_t pitch);
    // Three channels into bytes 0..2 of each 4-byte pixel, the fourth byte
    // left alone; only the first maxWidth columns and maxHeight rows.
    int DecodeColour(uint8_t* bits, uint32_t pitch, uint32_t maxWidth, uint32_t maxHeight);
    // The first channel of a one- or three-channel image (the grey level, or
    // blue) into byte 3 of each 4-byte pixel, clipped likewise.
    int DecodeAlpha(uint8_t* bits, uint32_t pitch, uint32_t maxWidth, uint32_t maxHeight);
    // A one- or three-channel image into 4-byte B, G, R, 255 pixels (grey
    // repeated); clipped likewise.
    int DecodeArgb(uint8_t* bits, uint32_t pitch, uint32_t maxWidth, uint32_t maxHeight);

    struct State;

private:
    enum Mode { kDirect, kColour, kAlpha, kArgb };
    int Run(Mode mode, uint8_t* bits, uint32_t pitch, uint32_t maxWidth, uint32_t maxHeight);

    std::unique_ptr<State> m_state;
};

// A colour JPEG and an alpha JPEG in one file: colour length (32-bit
// little-endian), the colour JPEG, alpha length, the alpha JPEG.
class cJimgImageReader {
public:
    cJimgImageReader(const uint8_t* bytes, size_t length);
    ~cJimgImageReader();

    // The colour image's size; -1 when the lengths do not fit the bytes or
    // the colour part is not a readable JPEG.
    int ReadHeader(uint32_t& width, uint32_t& height);
    // The colour into bytes 0..2 of each 4-byte pixel, then the alpha image's
    // first channel into byte 3, over the rows and columns both images have.
    // -1 when either half fails (the alpha is not tried after a failed colour).
    int Decode(uint8_t* bits, uint32_t pitch);

    cByteSpan GetColourPart() const { return m_colour; }
    cByteSpan GetAlphaPart() const { return m_alpha; }

private:
    bool m_layoutOk = false;
    cByteSpan m_colour, m_alpha;
    std::unique_ptr<cJpegImageReader> m_colourReader;
    uint32_t m_width = 0, m_height = 0;
};

// Any one- or three-channel JPEG into a new A8R8G8B8 image (alpha 255).
bool ReadJpegImage(cByteSpan bytes, cImage& out);
