#pragma once
#include <cstddef>
#include <cstdint>

// Custom mutators for image files with checksums or length fields (see
// fuzz/FuzzMutate.h); each answers the new size as LLVMFuzzerCustomMutator does.

// PNG: changes one chunk's data, the image data inside the IDAT chunks
// (inflated, changed and deflated again), the header's layout fields, or
// the chunk list itself, then sets every chunk's length and CRC. One time
// in eight it changes the bytes as they are, CRCs and all.
size_t MutatePng(uint8_t* data, size_t size, size_t maxSize, unsigned seed);

// JIMG: changes the colour or the alpha JPEG (or swaps, drops or repeats
// one) and sets both length fields to fit.
size_t MutateJimg(uint8_t* data, size_t size, size_t maxSize, unsigned seed);
