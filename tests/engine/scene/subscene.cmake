# Subscenes and subscene changers built from scene resources.
pellorin_test(test_scene_subscene
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SubsceneTest.cpp
  DEPS pellorin_scene pellorin_testsupport)
