/*
 * Converts a tree of cXmlNode to and from XML text and a compact binary record. Text loading hands
 * the root to cXmlReader, while saving walks the tree recursively through a buffering writer whose
 * last flush reports whether the stream took everything. The binary writer and reader mirror each
 * other field by field, so a change to the order in one needs the same change in the other.
 */
#include "engine/core/XmlDocument.h"

#include <cstring>

#include "engine/core/BinaryStream.h"
#include "engine/core/Log.h"
#include "engine/core/Stream.h"
#include "engine/core/XmlReader.h"

namespace {

// Output is collected in a growing buffer and handed to the stream in large
// pieces, so nothing is cut and writing does not cost a call per piece.
class cXmlWriter {
public:
    explicit cXmlWriter(cStream& stream) : m_stream(stream) { m_out.reserve(kFlushAt + 4096); }

    // The indent string is shared by the whole recursion: it holds one tab per level and is back
    // to its old length on return.
    void Element(const cXmlNode& node, std::string& indent) {
        m_out += indent;
        m_out += '<';
        m_out += node.m_name;
        for (const cXmlNode* a = node.GetFirstAttribute(); a; a = a->GetNext()) {
            m_out += ' ';
            m_out += a->m_name;
            m_out += "=\"";
            AppendXmlEscaped(m_out, a->m_value);
            m_out += '"';
        }
        if (!node.GetFirstChild() && node.m_value.empty()) {
            m_out += "/>";
            MaybeFlush();
            return;
        }
        // Text comes before the children, and the closing tag gets its own line only when there
        // are children: a root a with text x and an empty child b gives <a>x, then a tab and <b/>,
        // then </a>.
        m_out += '>';
        AppendXmlEscaped(m_out, node.m_value);
        MaybeFlush();
        if (node.GetFirstChild()) {
            indent += '\t';
            for (const cXmlNode* c = node.GetFirstChild(); c; c = c->GetNext()) {
                m_out += '\n';
                Element(*c, indent);
            }
            indent.pop_back();
            m_out += '\n';
            m_out += indent;
        }
        m_out += "</";
        m_out += node.m_name;
        m_out += '>';
        MaybeFlush();
    }

    void Text(const char* text) { m_out += text; }

    bool Flush() {
        if (!m_out.empty()) {
            // Once a write falls short, m_ok stays false and later pieces are dropped unwritten;
            // the buffer is still cleared, so it doesn't keep growing.
            m_ok = m_ok && m_stream.Write(m_out.data(), static_cast<uint32_t>(m_out.size())) == m_out.size();
            m_out.clear();
        }
        return m_ok;
    }

private:
    static constexpr size_t kFlushAt = 64 * 1024;

    void MaybeFlush() {
        if (m_out.size() >= kFlushAt)
            Flush();
    }

    cStream& m_stream;
    std::string m_out;
    bool m_ok = true;
};

// The depth of the outermost element is 1, so exactly kMaxDepth levels are accepted. On failure,
// the nodes read so far stay attached to the given node, which owns them.
bool ReadNode(cStream& stream, cXmlNode& node, int depth) {
    if (depth > cXmlReader::kMaxDepth) {
        LOG_ERR("Binary XML: elements nested deeper than %d levels", cXmlReader::kMaxDepth);
        return false;
    }
    uint32_t attributes = 0, children = 0;
    // Each attribute needs at least its two lengths, each child its two
    // lengths and two counts.
    if (!StreamReadString(stream, node.m_name) || !StreamReadString(stream, node.m_value) ||
        !StreamReadCount(stream, attributes, 8)) {
        LOG_ERR("Binary XML: element record cut or too long at offset %u", stream.GetPosition());
        return false;
    }
    for (uint32_t i = 0; i < attributes; ++i) {
        cXmlNode* a = node.AddAttribute(std::string());
        if (!StreamReadString(stream, a->m_name) || !StreamReadString(stream, a->m_value)) {
            LOG_ERR("Binary XML: attribute of %s cut or too long", node.m_name.c_str());
            return false;
        }
    }
    if (!StreamReadCount(stream, children, 16)) {
        LOG_ERR("Binary XML: child count of %s larger than the record", node.m_name.c_str());
        return false;
    }
    for (uint32_t i = 0; i < children; ++i)
        if (!ReadNode(stream, *node.AddChild(std::string()), depth + 1))
            return false;
    return true;
}

} // namespace

// Unescaped runs are copied whole, with start marking the first byte not yet copied. For a<b, the
// match at i = 1 appends a and &lt; and sets start to 2, then the final append adds b. Because CR
// is dropped and LF writes both references, CR LF and a lone LF give the same output.
void AppendXmlEscaped(std::string& out, const std::string& value) {
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char* with;
        switch (value[i]) {
        case '&': with = "&amp;"; break;
        case '\n': with = "&#xD;&#xA;"; break;
        case '\r': with = ""; break;
        case '"': with = "&quot;"; break;
        case '<': with = "&lt;"; break;
        case '>': with = "&gt;"; break;
        // This continues the for loop, leaving the character to be copied with its run.
        default: continue;
        }
        out.append(value, start, i - start);
        out += with;
        start = i + 1;
    }
    out.append(value, start, std::string::npos);
}

cXmlDocument::cXmlDocument() : m_root("default") {}

cXmlDocument::cXmlDocument(const std::string& rootName) : m_root(rootName) {}

cXmlDocument::cXmlDocument(cStream& stream) : m_root("") { Load(stream); }

bool cXmlDocument::Load(cStream& stream, const std::string& sourceName) {
    m_root.Clear();
    // Parsed straight into the root; a failed parse leaves the root as it
    // was apart from its children and attributes.
    std::string name, value;
    // Swapping with empty strings gives the parser a blank name and value and keeps the old ones
    // without copying; swapping back on failure also discards any partly parsed text.
    name.swap(m_root.m_name);
    value.swap(m_root.m_value);
    cXmlReader reader(stream, sourceName);
    if (reader.ParseInto(m_root))
        return true;
    m_root.Clear();
    m_root.m_name.swap(name);
    m_root.m_value.swap(value);
    return false;
}

bool cXmlDocument::Save(cStream& stream) const {
    // Truncation comes first, so a stream that refuses it, such as cWindowStream, fails before
    // anything is written; after it, a failed save can't bring the old content back.
    if (!stream.SetSize(0))
        return false;
    cXmlWriter writer(stream);
    writer.Text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::string indent;
    writer.Element(m_root, indent);
    return writer.Flush();
}

bool cXmlDocument::LoadBinary(cStream& stream) {
    m_root.Clear();
    // Reading into a separate node keeps a half-read record out of the document: on failure its
    // destructor frees the partial tree, and the root keeps its name and value.
    cXmlNode parsed;
    if (!ReadXmlBinary(stream, parsed))
        return false;
    m_root.Swap(parsed);
    return true;
}

bool cXmlDocument::SaveBinary(cStream& stream) const { return WriteXmlBinary(stream, m_root); }

bool WriteXmlBinary(cStream& stream, const cXmlNode& node) {
    bool ok = StreamWriteString(stream, node.m_name) && StreamWriteString(stream, node.m_value) &&
              StreamWriteUInt(stream, static_cast<uint32_t>(node.GetAttributeCount()));
    // Each step runs only while ok holds, so the first failed write ends the whole recursion and
    // leaves a partial record in the stream.
    for (const cXmlNode* a = node.GetFirstAttribute(); ok && a; a = a->GetNext())
        ok = StreamWriteString(stream, a->m_name) && StreamWriteString(stream, a->m_value);
    ok = ok && StreamWriteUInt(stream, static_cast<uint32_t>(node.GetChildCount()));
    for (const cXmlNode* c = node.GetFirstChild(); ok && c; c = c->GetNext())
        ok = WriteXmlBinary(stream, *c);
    return ok;
}

bool ReadXmlBinary(cStream& stream, cXmlNode& node) { return ReadNode(stream, node, 1); }
