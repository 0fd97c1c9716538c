pellorin_test(test_core_application
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ApplicationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32ApplicationTest.cpp
  DEPS pellorin_core pellorin_testsupport)
