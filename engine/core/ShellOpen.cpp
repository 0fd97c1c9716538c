#include "engine/core/ShellOpen.h"

#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtils.h"
#include "platform/system/SystemFile.h"
#include "platform/system/SystemShell.h"

namespace {

bool SpawnOpener(const std::string& target) { return platform::SpawnDetached("xdg-open", {target}); }

ShellOpener g_opener = nullptr;
ShellOpenFailed g_onOpenFailed = nullptr;

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    const std::string p(prefix);
    return text.size() >= p.size() && ToLower(text.substr(0, p.size())) == p;
}

// Bytes worth showing in a log line about a refused target.
std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    return out;
}

} // namespace

bool IsSafeShellTarget(const std::string& target) {
    if (target.size() > kMaxShellTarget)
        return false;
    if (!StartsWithIgnoringCase(target, "http://") && !StartsWithIgnoringCase(target, "https://") &&
        !StartsWithIgnoringCase(target, "mailto:"))
        return false;
    // The scheme alone opens nothing useful.
    const size_t schemeEnd = target.find(':') + 1;
    const size_t rest = target.find_first_not_of('/', schemeEnd);
    if (rest == std::string::npos)
        return false;
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

bool OpenWithShell(const std::string& target) {
    if (!IsSafeShellTarget(target)) {
        LOG_WARN("Refused to open with the shell: \"%s\" (only http, https and mailto links are opened)",
                 Printable(target).c_str());
        return false;
    }
    // The log tells which link the player asked for, whether or not a
    // desktop was there to open it.
    LOG_MSG("Opening with the shell: %s\n", target.c_str());
    if ((g_opener ? g_opener : &SpawnOpener)(target))
        return true;
    LOG_WARN("No opener could be started for: %s\n", target.c_str());
    if (g_onOpenFailed)
        g_onOpenFailed(target);
    return false;
}

void OpenBetaUrl() {
    // The file is optional: its absence is the normal case, not an open
    // failure worth a line at every exit.
    if (!platform::PathExists("beta_url.txt"))
        return;
    cFileStream file("beta_url.txt", kOpenExisting, kAccessRead, kShareRead);
    if (!file.IsOpen())
        return;
    // Anything longer than a link can be is not read in full.
    std::string text(std::min<uint32_t>(file.GetSize(), kMaxShellTarget + 1024), '\0');
    text.resize(file.Read(text.data(), static_cast<uint32_t>(text.size())));
    TrimString(text);
    OpenWithShell(text);
}

void SetShellOpener(ShellOpener opener) { g_opener = opener; }

void SetShellOpenFailedHandler(ShellOpenFailed handler) { g_onOpenFailed = handler; }

ShellOpenFailed GetShellOpenFailedHandler() { return g_onOpenFailed; }
