#pragma once
#include <string>

// A model reference names a mesh-scene resource and a record in it: the
// resource name, a dot, the record name. It splits at the first dot, so the
// record name may hold further dots; without a dot the record is "dummy".
struct cModelName {
    std::string file;
    std::string part;
};

cModelName SplitModelName(const std::string& reference);
