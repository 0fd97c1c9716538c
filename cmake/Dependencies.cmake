# System libraries, all from Debian packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The window's real size under X, which SDL does not always know.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# The C++ build of Lua, so a script error unwinds C++ destructors.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis)
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec)
# Theora's headers without the library: the movies load the decoder with the
# first movie (engine/movie/TheoraCalls.cpp), not at the program's start.
add_library(PkgConfig::THEORA_HEADERS INTERFACE IMPORTED)
set_target_properties(PkgConfig::THEORA_HEADERS PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${THEORA_INCLUDE_DIRS}")
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
# Content tools only: the font baker renders glyphs with it.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

if(PELLORIN_TESTS)
  find_package(GTest REQUIRED)
endif()
if(PELLORIN_BENCH)
  find_package(benchmark REQUIRED)
endif()
