pellorin_test(test_core_binary
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/BinaryStreamTest.cpp
  DEPS pellorin_core)
