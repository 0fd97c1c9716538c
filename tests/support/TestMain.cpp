// Every test process gets its own per-user folder and the headless
// environment: no display, no sound device, nothing written to the real home.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/SanitizerDefaults.h"

int main(int argc, char** argv) {
    std::string root;
    if (!std::getenv("PELLORIN_KEEP_XDG")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellorin-xdg-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) {
            root = buf.data();
            setenv("XDG_DATA_HOME", root.c_str(), 1);
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    if (!root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    return result;
}
