#pragma once
#include <string>

// Shared libraries loaded while the program runs, for dependencies that only
// some runs need: a library linked to the program is loaded, with all it
// needs in turn, before the first line of main runs. A loaded library stays
// to the end of the process.
namespace platform {

// The library's handle, or null with the loader's reason in 'error'.
void* LoadSharedLibrary(const char* soname, std::string* error);
// The address of the library's symbol; null when it has none.
void* FindSharedSymbol(void* library, const char* name);

} // namespace platform
