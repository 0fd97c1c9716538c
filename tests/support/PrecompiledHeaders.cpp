// The precompiled headers of the test binaries (see tests/support/CMakeLists.txt)
// are made with this library's flags; it needs a source of its own.
