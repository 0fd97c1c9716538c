pellorin_test(test_system_channel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstanceChannelTest.cpp
  DEPS pellorin_platform_system pellorin_testsupport)
