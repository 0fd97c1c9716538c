# Text objects and their visuals, the debug outline and its colours, drawn
# on a hidden window's device and read back.
pellorin_test(test_scene_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextVisualTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DebugBoundsTest.cpp
  DEPS pellorin_scene pellorin_gscenefix pellorin_fonttestsupport pellorin_rendertestsupport)
