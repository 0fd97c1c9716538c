// Linked into every threaded test. The GL driver (Mesa's software
// rasteriser) and OpenAL Soft are not built with ThreadSanitizer: their
// worker threads (the rasteriser's, the mixer's) synchronise through atomics
// the checker cannot see, so accesses made inside those libraries are not
// reported. Races between our own threads still are.
extern "C" const char* __tsan_default_suppressions() {
    return "race:swrast_dri.so\n"
           "race:libgallium\n"
           "race:libopenal.so\n";
}
