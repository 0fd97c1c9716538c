#pragma once
// Defaults for the address sanitizer's runtime, compiled into a program that
// is built with it. Include once per program, in the file that holds main().
//
// The leak checker of GCC 12's runtime takes a dynamic TLS block whose
// address happens to lie 16 bytes past a page boundary for one with the
// header glibc dropped in 2.25, reads a bogus range from it and crashes at
// exit ("Tracer caught signal 11"), depending only on where the allocator
// put the block. Not following dynamic TLS blocks keeps the check sound for
// everything else; ASAN_OPTIONS still adds to or overrides this.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
