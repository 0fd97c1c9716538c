#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/XmlNode.h"

class cStream;

// The engine's lenient XML reader. It builds a tree of cXmlNode from the
// rest of the stream. Text after a child element, an end tag that does not
// match, "/" without ">", an attribute without "=", input without any
// element and input that ends inside a tag or with an element still open
// (a cut file) fail the parse. Entities: &quot; &lt; &gt; &rt; &amp; (and
// &#xA;, &#xD;&#xA; in attribute values).
class cXmlReader {
public:
    // Elements nested deeper than this fail the parse.
    static constexpr int kMaxDepth = 256;

    // The source name (a file's path) is said in every error line, so a
    // malformed document tells which file it is.
    explicit cXmlReader(cStream& stream, std::string sourceName = std::string());
    ~cXmlReader();

    // The new root, or null when the document is malformed (with a log line).
    std::unique_ptr<cXmlNode> Parse();
    // Parses into an empty node, which becomes the outermost element; false
    // (with a log line) when the document is malformed, the node then
    // holding a partial tree. The stream is left at its end.
    bool ParseInto(cXmlNode& root);

    static void DecodeText(std::string& text);
    static void DecodeAttribute(std::string& text);

private:
    // Points the cursor at the input: a memory stream's own bytes, read in
    // place, or a copy of the rest of any other stream.
    void Open();
    bool AtEnd() const { return m_pos == m_end; }
    // Precondition: !AtEnd().
    char Next() { return *m_pos++; }

    // The token is a view of the input (or of a one-character constant).
    bool ReadToken();
    bool TokenIs(char c) const { return m_token.size() == 1 && m_token[0] == c; }
    // Both answer the value as a view of the input, and whether it holds an "&".
    bool ReadQuoted(std::string_view& out);
    bool ReadText(std::string_view& out);
    // Reads tokens up to a ">" token; false when the input ended first.
    bool SkipToClose();
    void SkipComment();
    // The verdict at the end of the input: false (with a log line) while an
    // element is open or when there was none.
    bool Finish(const cXmlNode* open, bool sawRoot);
    bool Cut();
    bool Fail(const std::string& message);

    cStream& m_stream;
    std::string m_sourceName;
    std::unique_ptr<char[]> m_copy;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    std::string_view m_token;
    // The last character taken from the input (or a blank at the start and
    // after a quoted value).
    char m_char = 0;
};
