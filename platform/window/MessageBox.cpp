#include "platform/window/MessageBox.h"

#include "platform/system/ProcessSignals.h"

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

struct sBox {
    Uint32 flags;
    const char* caption;
    const char* text;
};

int ShowBox(void* context) {
    const auto* box = static_cast<const sBox*>(context);
    return SDL_ShowSimpleMessageBox(box->flags, box->caption, box->text, nullptr) == 0 ? 0 : 1;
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
    // In a process of its own that a quit signal ends with its box: the box
    // of the system's own process would stay on screen after the game.
    sBox box{flags, caption.c_str(), text.c_str()};
    return RunInChildProcessGroup(&ShowBox, &box) == 0;
}
