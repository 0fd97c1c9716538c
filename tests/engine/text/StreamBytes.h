#pragma once
#include <string>

#include "engine/core/MemoryStream.h"

namespace text_test {

// What a memory stream holds, to compare written forms byte for byte.
inline std::string Bytes(const cMemoryStream& s) {
    return std::string(reinterpret_cast<const char*>(s.GetData()), s.Size());
}

} // namespace text_test
