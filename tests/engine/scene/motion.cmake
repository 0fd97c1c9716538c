# Keyframe motions of scene objects, played from mesh-scene tracks.
pellorin_test(test_scene_motion
  SOURCES MotionPlayerTest.cpp
  DEPS pellorin_scene pellorin_gscenefix pellorin_testsupport)
