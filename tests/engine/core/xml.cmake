pellorin_test(test_core_xml
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/XmlNodeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlDocumentTest.cpp
  DEPS pellorin_core pellorin_testsupport)

# Trees built on one thread and freed on another; the tsan preset runs it
# with the node pool active.
pellorin_test(test_core_xml_threads
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/XmlThreadsTest.cpp
  DEPS pellorin_core
  LABELS threads)
