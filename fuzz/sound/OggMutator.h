#pragma once
#include <cstddef>
#include <cstdint>

// A custom mutator for Ogg files (see fuzz/FuzzMutate.h): changes one
// packet inside a page, a page's header fields, or the page sequence, then
// sets every page's segment table and CRC. One time in eight it changes the
// bytes as they are. Answers the new size as LLVMFuzzerCustomMutator does.
size_t MutateOgg(uint8_t* data, size_t size, size_t maxSize, unsigned seed);
