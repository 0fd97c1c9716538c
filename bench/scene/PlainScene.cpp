/*
 * Turns either form of a scene into the same tree of plain objects, each parent owning its
 * children. The text path lets pugixml build its document, then recurses over the elements. The
 * binary path reads the section offsets at the head of the buffer, then follows indices between
 * tables, recursing from node 0. Strings and numbers are copied out, so the tree outlives the
 * input bytes.
 */
#include "bench/scene/PlainScene.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace plainscene {

namespace {

// Up to count numbers of the text; the rest stay as they are.
void ReadFloats(const char* text, float* out, int count) {
    char* end = nullptr;
    for (int i = 0; i < count; ++i) {
        const float v = std::strtof(text, &end);
        // strtof leaves end at text when it finds no number, so "1 0.5" read with count 4 sets two
        // values and keeps the caller's defaults in the others.
        if (end == text)
            return;
        out[i] = v;
        text = end;
    }
}

std::unique_ptr<cObject> FromElement(const pugi::xml_node& element) {
    auto object = std::make_unique<cObject>();
    object->type = element.name();
    for (const pugi::xml_attribute& a : element.attributes()) {
        const char* name = a.name();
        if (std::strcmp(name, "name") == 0) {
            object->name = a.value();
        } else if (std::strcmp(name, "model") == 0) {
            object->model = a.value();
        } else if (std::strcmp(name, "local") == 0) {
            // Rows of three, then the translation: the matrix's first three columns.
            float v[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            ReadFloats(a.value(), v, 12);
            // The fourth column keeps its defaults of 0, 0, 0, 1; the translation v[9..11] lands
            // in matrix[12..14].
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    object->matrix[r * 4 + c] = v[r * 3 + c];
        } else if (std::strcmp(name, "color") == 0) {
            ReadFloats(a.value(), object->colour, 4);
        } else {
            object->properties.emplace_back(name, a.value());
        }
    }
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // These become properties, not children: name "rise" with speed "0.5" is stored as the
        // pair ("rise", "0.5").
        if (std::strcmp(child.name(), "animation") == 0 || std::strcmp(child.name(), "add_motion") == 0)
            object->properties.emplace_back(child.attribute("name").value(), child.attribute("speed").value());
        else
            object->children.push_back(FromElement(child));
    }
    return object;
}

struct sTables {
    const uint8_t* base = nullptr;
    uint32_t offset[8] = {};

    uint32_t U32(uint32_t section, uint32_t element, uint32_t size, uint32_t field) const {
        uint32_t v;
        // Section offsets count from the end of the 64-byte header. Field 40 of element 2, at 72
        // bytes each, lies 184 bytes into its section. memcpy makes the read valid at any
        // alignment.
        std::memcpy(&v, base + 64 + offset[section] + element * size + field, 4);
        return v;
    }
    std::string String(int32_t index) const {
        if (index < 0)
            return std::string();
        // Two steps: section 1 maps the index to a start within section 0, where the characters
        // run up to a zero byte.
        return reinterpret_cast<const char*>(base + 64 + offset[0] + U32(1, static_cast<uint32_t>(index), 4, 0));
    }
};

std::unique_ptr<cObject> FromNode(const sTables& t, uint32_t node) {
    constexpr uint32_t kNodes = 2, kNode = 72;
    auto object = std::make_unique<cObject>();
    object->name = t.String(static_cast<int32_t>(t.U32(kNodes, node, kNode, 40)));
    object->type = t.String(static_cast<int32_t>(t.U32(kNodes, node, kNode, 44)));
    object->model = t.String(static_cast<int32_t>(t.U32(kNodes, node, kNode, 48)));
    std::memcpy(object->matrix, t.base + 64 + t.offset[3] + t.U32(kNodes, node, kNode, 56) * 64, 64);
    std::memcpy(object->colour, t.base + 64 + t.offset[4] + t.U32(kNodes, node, kNode, 60) * 16, 16);
    for (uint32_t p = t.U32(kNodes, node, kNode, 24); p < t.U32(kNodes, node, kNode, 28); ++p)
        object->properties.emplace_back(t.String(static_cast<int32_t>(t.U32(6, p, 8, 0))),
                                        t.String(static_cast<int32_t>(t.U32(6, p, 8, 4))));
    // Children have consecutive node indices, from field 8 up to but excluding field 12; equal
    // bounds mean a leaf.
    for (uint32_t c = t.U32(kNodes, node, kNode, 8); c < t.U32(kNodes, node, kNode, 12); ++c)
        object->children.push_back(FromNode(t, c));
    return object;
}

} // namespace

std::unique_ptr<cObject> FromText(const std::string& bytes) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size()))
        return nullptr;
    return FromElement(doc.document_element());
}

std::unique_ptr<cObject> FromBinary(const std::string& bytes) {
    sTables t;
    t.base = reinterpret_cast<const uint8_t*>(bytes.data());
    // Header entries are 8 bytes apart, and just the first 4 of each are used.
    for (uint32_t s = 0; s < 8; ++s)
        std::memcpy(&t.offset[s], t.base + s * 8, 4);
    return FromNode(t, 0);
}

} // namespace plainscene
