# Cameras and lights without a device, and texture resources on a hidden
# window's device (their own binaries).
pellorin_test(test_render_camera
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraLightTest.cpp
  DEPS pellorin_render)

pellorin_test(test_render_textures
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextureResourceTest.cpp
  DEPS pellorin_render pellorin_texfix pellorin_rendertestsupport pellorin_testsupport)
