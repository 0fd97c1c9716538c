// Linked into threaded tests that draw. The GL driver (Mesa's software
// rasteriser) is not built with ThreadSanitizer: its worker threads
// synchronise in ways the checker cannot see, so accesses inside the driver
// are not reported. Races between our own threads still are.
extern "C" const char* __tsan_default_suppressions() {
    return "race:swrast_dri.so\n"
           "race:libgallium\n";
}
