#pragma once
#include <string>
#include <vector>

namespace xmlsamples {

// Documents of about 9 KB, the size of the game's own XML files, in the
// shapes the game has: catalogues of elements with several attributes,
// settings lists, text tables, with comments, entities and tab indents.
// Each one differs from the others.
std::vector<std::string> GameDocuments(int count);

// One catalogue of a few megabytes.
std::string LargeCatalogue();

} // namespace xmlsamples
