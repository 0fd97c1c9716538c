#pragma once
#include <memory>
#include <string>

#include "engine/core/XmlNode.h"

class cStream;

// The engine's lenient XML reader. It reads the stream through a buffer and
// builds a tree of cXmlNode. Elements still open when the input ends stay in
// the tree; text after a child element, an end tag that does not match,
// "/" without ">" and an attribute without "=" fail the parse. Entities:
// &quot; &lt; &gt; &rt; &amp; (and &#xA;, &#xD;&#xA; in attribute values).
class cXmlReader {
public:
    // Elements nested deeper than this fail the parse.
    static constexpr int kMaxDepth = 256;

    explicit cXmlReader(cStream& stream);

    // The new root, or null when the document is malformed (with a log line).
    std::unique_ptr<cXmlNode> Parse();
    // Parses into an empty node, which becomes the outermost element; false
    // (with a log line) when the document is malformed, the node then
    // holding a partial tree.
    bool ParseInto(cXmlNode& root);

    static void DecodeText(std::string& text);
    static void DecodeAttribute(std::string& text);

private:
    bool AtEnd() {
        return m_pos == m_end && !Refill();
    }
    bool Refill();
    // Precondition: !AtEnd().
    char Next() { return m_buffer[m_pos++]; }

    bool ReadToken();
    bool TokenIs(char c) const { return m_token.size() == 1 && m_token[0] == c; }
    // Both answer whether the text holds a "&" (and so may need decoding).
    bool ReadQuoted(std::string& out);
    bool ReadText(std::string& out);
    // Appends the input up to the next stop character, which is consumed but
    // not appended; amp is set when an "&" passes. False when the input ended first.
    bool ScanUntil(char stop, std::string& out, bool& amp);
    // Reads tokens up to a ">" token; false when the input ended first.
    bool SkipToClose();
    void SkipComment();
    bool Fail(const std::string& message);

    // Held in the object (which callers keep on the stack), so a parse costs
    // no large allocation of its own.
    static constexpr size_t kBufferSize = 16 * 1024;

    cStream& m_stream;
    char m_buffer[kBufferSize];
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_streamDone = false;
    std::string m_token;
    char m_char = 0;
};
