// What run.sh chooses for the video and sound drivers: the script it
// sources, run by bash in an environment of only the variables a case names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// "SDL_VIDEODRIVER ALSOFT_DRIVERS" after the script has run, "-" for a
// variable it left unset; the script's own lines come before.
std::string ChoicesIn(const std::string& environment) {
    const std::string script = test::SourceDir() + "/scripts/headless-env.sh";
    const std::string command = "env -i PATH=/usr/bin:/bin " + environment +
                                " bash -c '. \"$0\" && echo \"${SDL_VIDEODRIVER--} ${ALSOFT_DRIVERS--}\"' '" +
                                script + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "<no shell>";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    const size_t lastLine = out.find_last_of('\n', out.size() >= 2 ? out.size() - 2 : 0);
    out = lastLine == std::string::npos ? out : out.substr(lastLine + 1);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

TEST(HeadlessEnvironment, WithoutADisplayPictureAndSoundGoNowhereUnlessTheUserChose) {
    struct Case {
        const char* what;
        const char* environment;
        const char* choices;
    } cases[] = {
        {"no display", "", "offscreen null"},
        {"no display, a sound driver chosen", "ALSOFT_DRIVERS=pulse", "offscreen pulse"},
        {"no display, the sound driver empty", "ALSOFT_DRIVERS=", "offscreen null"},
        {"an X display", "DISPLAY=:0", "- -"},
        {"a Wayland display", "WAYLAND_DISPLAY=wayland-0", "- -"},
        {"a video driver chosen", "SDL_VIDEODRIVER=x11", "x11 -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChoicesIn(c.environment), c.choices);
    }
}
