#include "platform/system/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

void* LoadSharedLibrary(const char* soname, std::string* error) {
    // RTLD_NOW: a library missing one of its own dependencies fails here,
    // once, not at a later call.
    void* library = soname ? dlopen(soname, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library && error) {
        const char* reason = dlerror();
        *error = reason ? reason : "no library named";
    }
    return library;
}

void* FindSharedSymbol(void* library, const char* name) {
    return library && name ? dlsym(library, name) : nullptr;
}

} // namespace platform
