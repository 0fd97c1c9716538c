# Buttons driven through SDL's event queue, drawn on a hidden window's
# device and heard through a loopback sound device.
pellorin_test(test_scene_buttons
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ButtonTest.cpp
  DEPS pellorin_scene pellorin_input pellorin_gscenefix pellorin_texfix pellorin_soundtest pellorin_fonttestsupport
       pellorin_rendertestsupport pellorin_testsupport pellorin_application)
