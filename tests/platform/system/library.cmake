pellorin_test(test_platform_library
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SharedLibraryTest.cpp
  DEPS pellorin_platform_system)
