#pragma once
// Pieces of the custom mutators (LLVMFuzzerCustomMutator) of the targets
// whose formats carry checksums: a mutation there is nearly always refused
// at the checksum, so the mutators change the parts the checksums cover and
// then make the checksums right. libFuzzer supplies LLVMFuzzerMutate; the
// replay driver supplies a plain one of its own and runs the mutators too.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// The mutators' own choices, from the seed libFuzzer passes them.
class cFuzzRandom {
public:
    explicit cFuzzRandom(unsigned seed) : m_state(seed * 2654435761u + 1) {}
    // A number below bound (0 for a bound of 0).
    uint32_t Below(uint32_t bound);

private:
    uint32_t m_state;
};

// Removes, repeats or swaps one element of a non-empty list (chunks, pages).
template <class T>
void MutateList(std::vector<T>& items, cFuzzRandom& random) {
    const size_t at = random.Below(static_cast<uint32_t>(items.size()));
    switch (random.Below(3)) {
    case 0: items.erase(items.begin() + static_cast<std::ptrdiff_t>(at)); break;
    case 1: items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), items[at]); break;
    default: std::swap(items[at], items[random.Below(static_cast<uint32_t>(items.size()))]); break;
    }
}

// LLVMFuzzerMutate over the bytes, which may grow to maxSize.
void MutateBytes(std::vector<uint8_t>& bytes, size_t maxSize);

// Copies the bytes out as a mutator's result, or answers 0 when they do
// not fit.
size_t FinishMutation(const std::vector<uint8_t>& bytes, uint8_t* data, size_t maxSize);

// The bytes a zlib stream (header, deflate data, Adler-32) decodes to,
// ignoring the Adler-32; false when the deflate data do not end within the
// stream or decode to more than limit bytes. used: the stream's length up
// to the end of the deflate data.
bool InflateIgnoringChecksum(const uint8_t* stream, size_t size, size_t limit, std::vector<uint8_t>& out,
                             size_t* used = nullptr);

// A zlib stream of the bytes at a level and strategy of the random's choice.
std::vector<uint8_t> DeflateAnyhow(const std::vector<uint8_t>& bytes, cFuzzRandom& random);

// Makes a zlib stream whose deflate data decode pass its checks: the
// header's check bits and the Adler-32 after the deflate data are set to
// match (bytes after them stay). False, and the stream unchanged, when the
// deflate data do not decode.
bool RepairZlibStream(std::vector<uint8_t>& stream);
