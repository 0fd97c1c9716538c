# Camera objects: pick rays and properties against the graphics object alone.
pellorin_test(test_scene_camera
  SOURCES CameraTest.cpp
  DEPS pellorin_scene)

# Camera screens and render targets drawn on a hidden window's device.
pellorin_test(test_scene_camera_draw
  SOURCES CameraDrawTest.cpp
  DEPS pellorin_scene pellorin_input pellorin_application pellorin_gscenefix pellorin_texfix
       pellorin_fonttestsupport pellorin_rendertestsupport)
