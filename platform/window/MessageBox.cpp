#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<MessageBoxHook> g_hook{nullptr};

// Drivers that have no screen to show a box on; SDL would fall back to
// opening a display of its own, which may not exist or nobody may see.
bool IsHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_hook.store(hook); }

bool ShowMessageBox(const std::string& text, const std::string& caption, eMessageBoxIcon icon) {
    if (MessageBoxHook hook = g_hook.load())
        return hook(text, caption, icon);
    if (IsHeadless())
        return false;
    Uint32 flags = SDL_MESSAGEBOX_ERROR;
    if (icon == eMessageBoxIcon::kWarning)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (icon == eMessageBoxIcon::kInformation)
        flags = SDL_MESSAGEBOX_INFORMATION;
    return SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) == 0;
}
