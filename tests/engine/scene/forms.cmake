pellorin_test(test_scene_resource
  SOURCES SceneResourceTest.cpp SceneCompilerTest.cpp
  DEPS pellorin_scene)

pellorin_test(test_scene_forms
  SOURCES GameFormTest.cpp
  DEPS pellorin_scene pellorin_soundfix)
