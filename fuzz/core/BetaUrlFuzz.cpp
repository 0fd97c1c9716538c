// "beta_url.txt" on arbitrary bytes: the game reads it from its folder at
// exit and hands its text to the desktop's opener. Whatever the file holds,
// only a safe link without surrounding blanks may reach the opener.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/ShellOpen.h"
#include "engine/core/StringUtils.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool CheckOpened(const std::string& target) {
    FuzzRequire(IsSafeShellTarget(target));
    std::string trimmed = target;
    TrimString(trimmed);
    FuzzRequire(trimmed == target);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    static const bool ready = [] {
        SetShellOpener(&CheckOpened);
        return true;
    }();
    FuzzRequire(ready);
    const std::string file = FuzzTempFolder() + "/beta_url.txt";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FuzzRequire(static_cast<bool>(out));
    }
    // The file is read from the current folder, as the game reads it from
    // its own; the fuzzer's paths are relative to the one it started in.
    const int started = open(".", O_RDONLY | O_DIRECTORY);
    FuzzRequire(started >= 0 && chdir(FuzzTempFolder().c_str()) == 0);
    OpenBetaUrl();
    FuzzRequire(fchdir(started) == 0);
    close(started);
    return 0;
}
