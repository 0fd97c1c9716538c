#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/image/Image.h"

// Quiet log and a smaller size limit, so runs stay fast.
void PrepareImageFuzzing();
// Checks the invariants every decoded image keeps and walks its pixels
// (so sanitizers see every byte), then converts it on where that applies.
void CheckDecodedImage(const cImage& image);
