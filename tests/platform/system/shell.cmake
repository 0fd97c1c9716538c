pellorin_test(test_system_shell
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemShellTest.cpp
  DEPS pellorin_platform_system pellorin_testsupport)
