#pragma once

// The process-wide 15-bit generator (0..32767) with the classic C runtime
// sequence: state = state * 214013 + 2531011, result = bits 16..30.
// Game logic depends on its exact sequence, so the C library's rand() is never used.
int Rand();
void SeedRand(unsigned int seed);
