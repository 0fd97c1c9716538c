# Scene lights and water drawn on a hidden window's device and read back.
pellorin_test(test_scene_lights
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneLightTest.cpp
  DEPS pellorin_scene pellorin_gscenefix pellorin_fonttestsupport pellorin_rendertestsupport)
