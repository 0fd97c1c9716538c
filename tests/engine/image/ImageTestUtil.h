/*
 * Builds the pictures the image tests expect and compares them with what the readers return.
 * ImageOf and MapPixels make expected A8R8G8B8 images, and Span passes a file's bytes to a reader.
 * SamePixels then demands equal bytes, while MaxChannelDifference serves lossy formats such as
 * JPEG, where the test sets a tolerance.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/image/Image.h"

// The span borrows the string's bytes, so a temporary string serves it just until the end of the
// full statement.
inline cByteSpan Span(const std::string& bytes) {
    return cByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The largest difference of any channel between two A8R8G8B8 images of the
// same size (256 when they cannot be compared).
inline int MaxChannelDifference(const cImage& a, const cImage& b) {
    // Two bytes differ by at most 255, so 256 fails every tolerance a test could sensibly set.
    if (a.format != kPixelA8R8G8B8 || b.format != kPixelA8R8G8B8 || a.width != b.width || a.height != b.height)
        return 256;
    int worst = 0;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width * 4; ++x)
            worst = std::max(worst, std::abs(int(a.Row(y)[x]) - int(b.Row(y)[x])));
    return worst;
}

// Every pixel equal, reported at the first difference.
inline ::testing::AssertionResult SamePixels(const cImage& actual, const cImage& expected) {
    if (actual.width != expected.width || actual.height != expected.height || actual.format != expected.format)
        return ::testing::AssertionFailure() << "image " << actual.width << "x" << actual.height << " format "
                                             << actual.format << ", expected " << expected.width << "x"
                                             << expected.height << " format " << expected.format;
    // Rows and bytes are counted by format, so compressed images are compared block row by block
    // row.
    for (uint32_t y = 0; y < PixelFormatRowCount(actual.format, actual.height); ++y)
        for (uint32_t x = 0; x < PixelFormatRowPitch(actual.format, actual.width); ++x)
            if (actual.Row(y)[x] != expected.Row(y)[x])
                return ::testing::AssertionFailure() << "byte " << x << " of row " << y << " is "
                                                     << int(actual.Row(y)[x]) << ", expected "
                                                     << int(expected.Row(y)[x]);
    return ::testing::AssertionSuccess();
}

// An A8R8G8B8 image of the given pixels (0xAARRGGBB, row by row).
inline cImage ImageOf(uint32_t w, uint32_t h, std::initializer_list<uint32_t> argb) {
    cImage image;
    image.Allocate(w, h, kPixelA8R8G8B8);
    size_t i = 0;
    for (uint32_t c : argb) {
        // With w = 4, colour 5 goes to row 1, column 1. The list must not hold more than w * h
        // colours.
        uint8_t* p = image.Row(static_cast<uint32_t>(i / w)) + (i % w) * 4;
        for (int k = 0; k < 4; ++k)
            p[k] = static_cast<uint8_t>(c >> (8 * k));
        ++i;
    }
    return image;
}

// The image with every pixel passed through f (0xAARRGGBB -> 0xAARRGGBB).
template <class F>
cImage MapPixels(const cImage& source, F f) {
    cImage out = source;
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            const uint32_t c = f(source.ArgbAt(x, y));
            // Low byte first: 0x11223344 is stored as 44 33 22 11, that is blue, green, red,
            // alpha.
            for (int k = 0; k < 4; ++k)
                out.Row(y)[x * 4 + k] = static_cast<uint8_t>(c >> (8 * k));
        }
    return out;
}
