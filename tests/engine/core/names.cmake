pellorin_test(test_core_names
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/NameRegistryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PropertyValueTest.cpp
  DEPS pellorin_core)

pellorin_test(test_core_names_threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NameRegistryThreadTest.cpp
  DEPS pellorin_core
  LABELS threads)
