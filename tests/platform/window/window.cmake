pellorin_test(test_platform_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SystemWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ScancodeTableTest.cpp
  DEPS pellorin_platform_window PkgConfig::SDL2)
