// Text conversions and the command-line split on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/StringUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::u16string wide = ToWide(text);
    std::string back = ToUtf8(wide);
    // Whatever decodes must decode again to the same units, up to a zero
    // unit (an overlong two-byte form decodes to one, and narrow text ends there).
    const std::u16string upToZero = wide.substr(0, wide.find(u'\0'));
    if (ToWide(back) != upToZero)
        __builtin_trap();
    std::vector<std::string> args;
    SplitCommandLine(args, text.c_str());
    for (const auto& a : args)
        if (a.empty())
            __builtin_trap();
    // Joined again, the arguments split back into themselves.
    std::vector<std::string> again;
    SplitCommandLine(again, JoinCommandLine(args).c_str());
    if (again != args)
        __builtin_trap();
    TrimString(text);
    ReplaceAll(text, "a", "aa");
    (void)Adler32(data, size);
    return 0;
}
