// The "homepage.url" shortcut the game opens at exit: whatever the file
// holds, the address read is one line's rest after "URL=", with no line
// break and no trailing blank, and found in the text as it stands.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/shell/GameMain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string url = ReadShortcutUrl(text);
    FuzzRequire(url.find_first_of("\r\n") == std::string::npos);
    FuzzRequire(url.empty() || (url.back() != ' ' && url.back() != '\t'));
    FuzzRequire(url.empty() || text.find("URL=" + url) != std::string::npos);
    if (text.compare(0, 4, "URL=") == 0 && url.empty()) {
        // Only a first line that is blank after "URL=" reads as no address.
        const std::string rest = text.substr(4, text.find_first_of("\r\n") - 4);
        FuzzRequire(rest.find_first_not_of(" \t") == std::string::npos);
    }
    return 0;
}
