pellorin_test(test_platform_memory
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemMemoryTest.cpp
  DEPS pellorin_platform_system)
