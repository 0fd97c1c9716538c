pellorin_test(test_core_paths
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PathsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FoldersTest.cpp
  DEPS pellorin_core pellorin_testsupport)
