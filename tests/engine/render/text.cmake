# Font resources without a device; layout, building and drawing of text on
# a hidden window's device, and the statistics line drawn with it.
pellorin_test(test_render_fonts
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FontResourceTest.cpp
  DEPS pellorin_render pellorin_fonttestsupport pellorin_rendertestsupport pellorin_texfix)

pellorin_test(test_render_text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextLayoutTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RenderStatsTest.cpp
  DEPS pellorin_render pellorin_fonttestsupport pellorin_rendertestsupport)

# The game's baked fonts drawn and read back.
pellorin_test(test_render_glyphs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlyphDrawTest.cpp
  DEPS pellorin_render pellorin_fontbakefix pellorin_rendertestsupport)
