pellorin_test(test_core_xml
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/XmlNodeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlDocumentTest.cpp
  DEPS pellorin_core)
