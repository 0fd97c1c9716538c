# Edit boxes, clip rectangles, sliders, check boxes, radio groups, menu
# items and focus groups, with input through the window system's queue.
pellorin_test(test_scene_controls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EditBoxTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ClipRectTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ControlsTest.cpp
  DEPS pellorin_scene pellorin_input pellorin_application pellorin_gscenefix pellorin_soundfix
       pellorin_fonttestsupport pellorin_rendertestsupport pellorin_texfix)

# Keys and a virtual controller, without a device.
pellorin_test(test_scene_focus
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FocusGroupTest.cpp
  DEPS pellorin_scene pellorin_input)
