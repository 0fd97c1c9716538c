/*
 * Cuts a reference in two: "a.b.c" gives "a" and "b.c", "a." an empty part.
 */
#include "engine/mesh/ModelName.h"

cModelName SplitModelName(const std::string& reference) {
    const size_t dot = reference.find('.');
    if (dot == std::string::npos)
        return {reference, "dummy"};
    return {reference.substr(0, dot), reference.substr(dot + 1)};
}
