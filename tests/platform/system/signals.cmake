pellorin_test(test_system_signals
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessSignalsTest.cpp
  DEPS pellorin_platform_system pellorin_testsupport)
