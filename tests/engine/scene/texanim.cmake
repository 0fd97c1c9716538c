# Flip-books: the reader's checks, clip timing, frames drawn on a hidden
# window's device and read back.
pellorin_test(test_scene_texanim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextureAnimationTest.cpp
  DEPS pellorin_scene pellorin_texanimfix pellorin_texfix pellorin_gscenefix pellorin_fonttestsupport pellorin_rendertestsupport)
