# The crash report is tested in-process for its text, and end to end by a
# small program that installs the handler the way the game does and then
# faults in the way its first argument asks.
add_executable(crash_probe ${CMAKE_CURRENT_LIST_DIR}/CrashProbe.cpp)
target_link_libraries(crash_probe PRIVATE pellorin_platform_system)

pellorin_test(test_crash_report
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CrashTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CrashProbeTest.cpp
  DEPS pellorin_platform_system pellorin_testsupport)
target_compile_definitions(test_crash_report PRIVATE CRASH_PROBE_PATH="$<TARGET_FILE:crash_probe>")
add_dependencies(test_crash_report crash_probe)
