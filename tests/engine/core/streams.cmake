pellorin_test(test_core_streams
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StreamTest.cpp
  DEPS pellorin_core pellorin_testsupport)
