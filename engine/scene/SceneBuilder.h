#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneData.h"

class cXmlNode;

// "must_be" 1, "must_not_be" 2, any other text 0.
int ParseShaderRequirement(const std::string& text);

// Turns scene text into scene tables. The outermost element stands for the
// root node (named after the resource, type "object"); "animation" children
// are clip durations and "add_motion" children motion keys of their parent;
// every other child element is a node of its tag's type. Strings, matrices
// and colours are shared between nodes; each node's children, clips,
// properties and keys are consecutive runs.
class cSceneBuilder {
public:
    // -1 for an empty text, else the index of the equal text (added when new).
    int32_t AddString(const std::string& text);
    // The first matrix with the same 64 bytes, else a new entry.
    uint32_t AddMatrix(const cMatrix& matrix);
    // The first colour whose channels, each times 255 and truncated, are the
    // same, else a new entry: colours closer than 1/255 share the first.
    uint32_t AddColour(const cSceneColour& colour);
    // Fills a key from an "add_motion" element.
    void ReadMotionKey(const cXmlNode& element, cSceneMotionKey& key);
    // Lays out the element's clips, keys and child nodes below the node at
    // nodeIndex, then compiles each child.
    void CompileNode(const cXmlNode& element, uint32_t nodeIndex, int depth = 0);

    // Empties the tables, adds the root and compiles the element below it.
    void Compile(const cXmlNode& element, const std::string& rootName);
    // The tables as scene data (strings laid out in table order).
    void ToSceneData(cSceneData& out) const;

    const std::vector<std::string>& Strings() const { return m_strings; }

private:
    void ReadNodeAttributes(const cXmlNode& element, cSceneNode& node);

    std::vector<std::string> m_strings;
    std::vector<cSceneNode> m_nodes;
    std::vector<cMatrix> m_matrices;
    std::vector<cSceneColour> m_colours;
    std::vector<cSceneClip> m_clips;
    std::vector<cSceneProperty> m_properties;
    std::vector<cSceneMotionKey> m_motionKeys;
};

// Compiles the element into the binary form (the bytes of an ".rscene" in a
// pack).
void CompileSceneBinary(const cXmlNode& element, const std::string& rootName, std::vector<uint8_t>& out);
// Compiles the element, writes the binary form and reads it back, so a text
// scene gives exactly what its packed form gives.
std::unique_ptr<cSceneData> CompileScene(const cXmlNode& element, const std::string& rootName);
