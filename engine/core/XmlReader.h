#pragma once
#include <memory>
#include <string>
#include <vector>

#include "XmlNode.h"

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
    void ReadQuoted(std::string& out);
    void ReadText(std::string& out);
    // Reads tokens up to a ">" token; false when the input ended first.
    bool SkipToClose();
    void SkipComment();
    std::unique_ptr<cXmlNode> Fail(const std::string& message);

    cStream& m_stream;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_streamDone = false;
    std::string m_token;
    char m_char = 0;
};
