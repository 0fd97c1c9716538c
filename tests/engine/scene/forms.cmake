pellorin_test(test_scene_resource
  SOURCES SceneResourceTest.cpp SceneCompilerTest.cpp
  DEPS pellorin_scene pellorin_testsupport)

pellorin_test(test_scene_forms
  SOURCES GameFormTest.cpp
  DEPS pellorin_scene pellorin_soundfix pellorin_platform_system pellorin_testsupport)

# The sample first screen with the content made from its descriptions, the
# interface pictures' drawing language and the interface's look.
pellorin_test(test_scene_sample
  SOURCES SampleSceneTest.cpp TexturePainterTest.cpp DrawingTest.cpp InterfaceStyleTest.cpp
  DEPS pellorin_scene pellorin_samplecontent pellorin_mesh pellorin_image pellorin_rendertestsupport
       pellorin_testsupport)

# Runs the executable with "-pack" on text scenes.
pellorin_test(test_scene_app
  SOURCES ScenePackCommandTest.cpp
  DEPS pellorin_scene pellorin_testsupport)
if(TARGET test_scene_app)
  add_dependencies(test_scene_app pellorin)
  target_compile_definitions(test_scene_app PRIVATE PELLORIN_BINARY="$<TARGET_FILE:pellorin>")
endif()
