# Mesh animation controllers (morph, texture frames, skinning) on model
# instances, with read-back pixels of each kind.
pellorin_test(test_mesh_anim
  SOURCES MeshAnimTest.cpp MeshAnimPixelTest.cpp
  DEPS pellorin_scene pellorin_gscenefix pellorin_texfix pellorin_rendertestsupport pellorin_testsupport)
