# Helpers that keep every folder's CMakeLists.txt short.
#
#   pellorin_library(name [GLOB] [SOURCES ...] [DEPS ...] [PUBLIC_DEPS ...])
#   pellorin_test(name SOURCES ... [DEPS ...] [LABELS ...])   -> gtest binary, one ctest running it whole
#   pellorin_bench(name SOURCES ... [DEPS ...])                -> Google Benchmark binary
#   pellorin_fuzz(name SOURCES ... [DEPS ...])                 -> replay test over fuzz/corpus/<name>,
#                                                                 plus a libFuzzer binary under PELLORIN_FUZZ
#                                                                 (its sources alone: target fuzz_sources)

function(pellorin_add_subdirs parent)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/${parent} ${CMAKE_SOURCE_DIR}/${parent}/*)
  list(SORT children)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${parent}/CMakeLists.txt)
    add_subdirectory(${parent})
    return()
  endif()
  foreach(child ${children})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${parent}/${child}/CMakeLists.txt)
      add_subdirectory(${parent}/${child})
    endif()
  endforeach()
endfunction()

# With GLOB, every .cpp of the folder (not sub-folders) is a source, so
# several people can add files to one library without touching this list.
function(pellorin_library name)
  cmake_parse_arguments(ARG "GLOB" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(ARG_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(SORT globbed)
    list(APPEND ARG_SOURCES ${globbed})
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${PELLORIN_UNITY_BUILD})
endfunction()

# ccache takes a compile that uses precompiled headers only when told the
# headers' build time and defines may differ (ccache's manual, "Precompiled
# headers"); test code has no time macros that matter.
function(pellorin_cache_with_pch target)
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CCACHE_PROGRAM}")
  endif()
endfunction()

function(pellorin_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT PELLORIN_TESTS)
    return()
  endif()
  if("threads" IN_LIST ARG_LABELS)
    # What the ThreadSanitizer pass must not report: races inside libraries
    # it cannot see into.
    list(APPEND ARG_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/TsanDrivers.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pellorin_testmain GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${PELLORIN_UNITY_BUILD})
  # gtest and the common standard headers, precompiled once (tests/support).
  target_compile_definitions(${name} PRIVATE _REENTRANT)
  target_precompile_headers(${name} REUSE_FROM pellorin_testpch)
  pellorin_cache_with_pch(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  # One process per binary, as the program runs its code: cases share the
  # process-wide state, so a fixture that leaves some behind shows up. The
  # order is shuffled on every run; gtest prints the seed, and
  # GTEST_RANDOM_SEED=<seed> replays an order.
  add_test(NAME ${name} COMMAND ${name} --gtest_shuffle
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
  # Tests that make the sample content read what the build made instead
  # (tools/scenec), some twenty seconds a process under the sanitizers.
  if("pellorin_samplecontent" IN_LIST ARG_DEPS AND TARGET pellorin_sample_data)
    add_dependencies(${name} pellorin_sample_data)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "PELLORIN_MADE_SAMPLE_CONTENT=${PELLORIN_SAMPLE_LISTING}")
  endif()
  if("threads" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY PELLORIN_THREAD_TESTS ${name})
  endif()
endfunction()

function(pellorin_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT PELLORIN_BENCH)
    # Not built in this folder, but the include check still sees what it would link.
    pellorin_declare_executable(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} pellorin_benchsupport benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} pellorin_benchsupport)
endfunction()

# Records an executable this build does not make, with its sources and what it
# links, in the form cmake/LinkGraph.cmake writes.
function(pellorin_declare_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(text "target\t${name}\tEXECUTABLE\t${dir}\n")
  foreach(s ${ARG_SOURCES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${s})
    string(APPEND text "source\t${name}\t${rel}\n")
  endforeach()
  foreach(dep ${ARG_DEPS})
    string(APPEND text "link\t${name}\t${dep}\n")
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY PELLORIN_DECLARED_GRAPH "${text}")
endfunction()

function(pellorin_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(PELLORIN_FUZZ)
    # The target's own sources as objects of their own: CI compiles these
    # (target fuzz_sources) without building the game's libraries again.
    add_library(fuzz_${name}_objects OBJECT ${ARG_SOURCES})
    target_link_libraries(fuzz_${name}_objects PRIVATE ${ARG_DEPS} pellorin_fuzzsupport)
    add_executable(fuzz_${name} $<TARGET_OBJECTS:fuzz_${name}_objects>)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS} pellorin_fuzzsupport)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY PELLORIN_FUZZ_OBJECTS fuzz_${name}_objects)
  elseif(PELLORIN_TESTS)
    # The replay driver (main) is the same for every target: compiled once.
    if(NOT TARGET pellorin_fuzzreplay)
      add_library(pellorin_fuzzreplay STATIC ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
      if(PELLORIN_LIGHT_TEST_CODE)
        target_compile_options(pellorin_fuzzreplay PRIVATE -O1)
      endif()
    endif()
    add_executable(fuzz_${name}_replay ${ARG_SOURCES})
    target_link_libraries(fuzz_${name}_replay PRIVATE ${ARG_DEPS} pellorin_fuzzsupport pellorin_fuzzreplay)
    # The replay's own code is test code; the readers it drives keep their flags.
    if(PELLORIN_LIGHT_TEST_CODE)
      target_compile_options(fuzz_${name}_replay PRIVATE -O1)
    endif()
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name}_replay ${corpus})
    set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
  endif()
endfunction()
