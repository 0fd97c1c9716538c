#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace test {

// Whether the mapping holding the address was given the large-page advice
// ("hg" among its flags). The advice, not the pages the system then finds:
// whether it has large pages free varies from run to run.
inline bool AdvisedLargePages(const void* at) {
    std::ifstream maps("/proc/self/smaps");
    const auto address = reinterpret_cast<uintptr_t>(at);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        unsigned long long begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &begin, &end) == 2 && line.find(' ') < line.find(':')) {
            inside = address >= begin && address < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.find(" hg") != std::string::npos;
        }
    }
    return false;
}

} // namespace test
