# Compiler, linker and sanitizer settings shared by every target.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
endif()

add_compile_options(-Wall -Wextra)
# CI builds with warnings as errors, so a new warning fails the run that
# brought it instead of piling up; off by default, as a newer compiler
# than CI's may warn about what this one does not.
option(PELLORIN_WERROR "Treat compiler warnings in our own code as errors" OFF)
if(PELLORIN_WERROR)
  add_compile_options(-Werror)
endif()
# In a unity build each source is an included file, and GCC then takes a
# fixture in an unnamed namespace for one a header hands to other units.
if(PELLORIN_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()

if(PELLORIN_SANITIZE)
  # Line tables are all a sanitizer report needs; full debug info made every
  # test binary ~90 MB and the build folder ~10 GB.
  add_compile_options(-g1)
  # Position-dependent test programs: the sanitizers' per-check records made
  # the relocation tables of a PIE alone ~20 MB per program.
  add_compile_options(-fno-pie)
  add_link_options(-no-pie)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PELLORIN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(PELLORIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PELLORIN_FUZZ needs clang (CXX=clang++)")
  endif()
  # As under the ASan preset: undefined behaviour ends the run, so the input is kept.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
