/*
 * Reads and replaces whole files in binary mode, so the bytes pass through without newline
 * translation.
 */
#include "tools/common/ToolFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace toolfiles {

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush brings out a late write error, such as a full disk, before the rename can put
        // a short file in place.
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

} // namespace toolfiles
