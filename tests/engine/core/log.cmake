pellorin_test(test_core_log
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogFileTest.cpp
  DEPS pellorin_core pellorin_platform_system pellorin_testsupport)
