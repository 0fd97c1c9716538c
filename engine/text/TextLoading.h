#pragma once
#include <string>

#include "engine/text/TextTable.h"

class cXmlNode;

// Loading of the phrase table from its XML document.
//
// The document's top "group" element holds "texts" elements; each of those
// holds text sets. With an empty list each "texts" element is loaded as one
// set; otherwise its child named "common" first, then the children named in
// the list (separated by commas and blanks), in list order, skipping names
// it does not have. False when the document has no top "group" element.
bool LoadTextSets(const cXmlNode& root, const std::string& list, cTextTable& table);

// One set: every "group" child is a group, every "group" child of those a
// subgroup, whose "phrase" elements (also inside nested groups) are merged
// into the table; a phrase loaded again replaces the earlier text.
void LoadTextGroups(const cXmlNode& set, cTextTable& table);

// The phrase text as stored: "\n" (backslash, n) and the line-break entities
// "&#xD;&#xA;" and "&#xA;" become line feeds.
std::string UnescapePhrase(std::string text);
