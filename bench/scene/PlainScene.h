#pragma once
// The scene load benchmark's baseline: the least a loader of the same scene
// into objects must do, written plainly.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plainscene {

struct cObject {
    std::string name, type, model;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float colour[4] = {1, 1, 1, 1};
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::unique_ptr<cObject>> children;
};

// The scene text parsed with pugixml and walked once; null when it does not parse.
std::unique_ptr<cObject> FromText(const std::string& bytes);
// The binary form's tables walked once from the root node (trusted, unchecked).
std::unique_ptr<cObject> FromBinary(const std::string& bytes);

} // namespace plainscene
