pellorin_test(test_core_entry
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EntryTest.cpp
  DEPS pellorin_core pellorin_testsupport)
