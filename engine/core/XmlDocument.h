#pragma once
#include <string>

#include "engine/core/XmlNode.h"

class cStream;

// A document owns one root element; after a load the root is the document's
// outermost element (its name, attributes and children).
class cXmlDocument {
public:
    // An empty root named "default".
    cXmlDocument();
    // An empty root of that name, for building a document to write.
    explicit cXmlDocument(const std::string& rootName);
    // A root named "" that then loads the stream's text.
    explicit cXmlDocument(cStream& stream);
    virtual ~cXmlDocument() = default;
    cXmlDocument(const cXmlDocument&) = delete;
    cXmlDocument& operator=(const cXmlDocument&) = delete;

    // Parses XML text. On failure (logged, with the source name when one is
    // given) the root keeps its name and value but has no children or attributes.
    bool Load(cStream& stream, const std::string& sourceName = std::string());
    // Truncates the stream and writes the declaration line, then the tree
    // indented with tabs. False when the stream did not take every byte.
    bool Save(cStream& stream) const;
    // The binary form of packs: see WriteXmlBinary. A bad record fails with
    // a log line and leaves the root without children or attributes.
    bool LoadBinary(cStream& stream);
    bool SaveBinary(cStream& stream) const;

    cXmlNode& GetRoot() { return m_root; }
    const cXmlNode& GetRoot() const { return m_root; }

    cXmlNode m_root;
};

// Binary form, depth first from the given node: name, value, attribute
// count, each attribute's name and value, child count, each child in this
// same form (strings and counts as in BinaryStream.h). No header.
bool WriteXmlBinary(cStream& stream, const cXmlNode& node);
// Reads into the given node (name and value replaced, attributes and
// children appended). Every count and length is checked against the bytes
// that remain and nesting is limited; false on a bad record, with a log line.
bool ReadXmlBinary(cStream& stream, cXmlNode& node);

// The escaped form of a value as the writer puts it between quotes or tags:
// & -> &amp;, LF -> &#xD;&#xA;, CR dropped, " -> &quot;, < -> &lt;, > -> &gt;.
void AppendXmlEscaped(std::string& out, const std::string& value);
