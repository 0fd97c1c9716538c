# Font resources without a device; layout, building and drawing of text on
# a hidden window's device, and the statistics line drawn with it.
pellorin_test(test_render_fonts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FontResourceTest.cpp
  DEPS pellorin_render pellorin_fonttestsupport pellorin_rendertestsupport pellorin_texfix)

pellorin_test(test_render_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextLayoutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RenderStatsTest.cpp
  DEPS pellorin_render pellorin_fonttestsupport pellorin_rendertestsupport)
