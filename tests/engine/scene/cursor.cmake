# The cursor manager over a scene drawn on a hidden window's device and read back.
pellorin_test(test_scene_cursor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CursorManagerTest.cpp
  DEPS pellorin_scene pellorin_input pellorin_application pellorin_gscenefix pellorin_texfix pellorin_fonttestsupport
       pellorin_rendertestsupport)
