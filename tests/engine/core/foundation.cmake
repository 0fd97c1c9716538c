pellorin_test(test_core_foundation
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DelegateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharedPtrTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SingletonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StringUtilsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogLineTest.cpp
  DEPS pellorin_core)

# Threading tests live in their own binary so the tsan preset can run just them.
pellorin_test(test_core_threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ThreadTest.cpp
  DEPS pellorin_core
  LABELS threads)
