#pragma once
#include <string>

class cXmlNode;

// The game configuration: the XML resource "game_config", read once at
// start-up, before the loading screen exists. Its root's children, in
// document order (names compared exactly, anything else ignored):
//   texts   / text name=""           the localised-text resource to load
//                                    with the group list
//   config  invert_horizontal skip_wrap  the text layout switches
//           localename=""            a language to force (empty: none)
//   appstore link enabled visible    "app_link", "app_enabled",
//                                    "app_visible" (never saved)
//   fonts   / font name id no_filter the text renderer's font table
//   cursors / cursor name model offset="X Y Z"   the mouse cursors
// Everything is handed on at once; nothing is kept here.
namespace cFrameworkUtils {

constexpr const char* kGameConfigResource = "game_config";

// Reads "game_config". False (logged) when the resource is missing: the
// game cannot start without it.
bool LoadGameConfig(const std::string& groups);

// Applies the children of a configuration's root element.
void ApplyGameConfig(const cXmlNode& root, const std::string& groups);

} // namespace cFrameworkUtils
