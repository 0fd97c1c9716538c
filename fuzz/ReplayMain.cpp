// Runs a fuzz target over every file of its seed corpus (or the files named
// on the command line), so the corpus is a normal test in builds without
// libFuzzer. A crash or sanitizer report fails the test. A target with a
// custom mutator also gets a few mutations of every file, made with a
// plain stand-in for libFuzzer's own mutation, so the mutator runs under
// the sanitizers too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
    __attribute__((weak));

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMutationsPerFile = 4;
uint32_t g_random = 2463534242u;

uint32_t NextRandom() {
    g_random ^= g_random << 13;
    g_random ^= g_random >> 17;
    g_random ^= g_random << 5;
    return g_random;
}

// A copy of exactly the bytes' size, so reads past the end are caught.
void RunBytes(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> exact(bytes);
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

void RunMutations(std::vector<uint8_t> bytes, const fs::path& p) {
    const size_t maxSize = bytes.size() + 256;
    for (unsigned i = 0; i < kMutationsPerFile; ++i) {
        std::vector<uint8_t> buffer(bytes);
        buffer.resize(maxSize);
        const size_t size = LLVMFuzzerCustomMutator(buffer.data(), bytes.size(), maxSize, NextRandom());
        if (size > maxSize) {
            std::fprintf(stderr, "%s: the mutator answered %zu bytes for room of %zu\n", p.c_str(), size, maxSize);
            std::abort();
        }
        buffer.resize(size);
        RunBytes(buffer);
        bytes = buffer.empty() ? bytes : buffer;
    }
}

int RunFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RunBytes(bytes);
    if (!LLVMFuzzerCustomMutator || bytes.empty())
        return 1;
    RunMutations(bytes, p);
    return 1 + kMutationsPerFile;
}

} // namespace

// libFuzzer's mutation, for custom mutators outside libFuzzer: flips,
// inserts or erases a byte, within maxSize.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) {
    if (maxSize == 0)
        return 0;
    const uint32_t r = NextRandom();
    const size_t at = size ? r % size : 0;
    switch ((r >> 16) % 3) {
    case 0:
        if (size == 0)
            break;
        data[at] ^= static_cast<uint8_t>(1u << ((r >> 8) % 8));
        return size;
    case 1:
        if (size == 0)
            break;
        std::copy(data + at + 1, data + size, data + at);
        return size - 1;
    default:
        break;
    }
    if (size == maxSize)
        return size;
    std::copy_backward(data + at, data + size, data + size + 1);
    data[at] = static_cast<uint8_t>(r >> 24);
    return size + 1;
}

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else if (fs::exists(p)) {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    // The empty input is always worth a run.
    LLVMFuzzerTestOneInput(nullptr, 0);
    int n = 1;
    for (auto& f : files)
        n += RunFile(f);
    std::printf("replayed %d inputs\n", n);
    if (files.empty()) {
        std::fprintf(stderr, "no corpus files found\n");
        return 1;
    }
    return 0;
}
