# Model visuals, geometry objects and picking, drawn on a hidden window's device.
pellorin_test(test_scene_model
  SOURCES ModelVisualTest.cpp
  DEPS pellorin_scene pellorin_gscenefix pellorin_texfix pellorin_fonttestsupport pellorin_rendertestsupport
       pellorin_testsupport)
