pellorin_test(test_core_config
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConfigTest.cpp
  DEPS pellorin_core pellorin_testsupport)
