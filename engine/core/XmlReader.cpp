#include "engine/core/XmlReader.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Stream.h"
#include "engine/core/StringUtils.h"

namespace {

struct sCharClass {
    bool space[256] = {};
    bool delimiter[256] = {};
    constexpr sCharClass() {
        for (unsigned char c : {'\0', ' ', '\n', '\r', '\t'})
            space[c] = true;
        for (unsigned char c : {'<', '"', '>', ' ', '=', '/', '\t'})
            delimiter[c] = true;
    }
};
constexpr sCharClass kClass;

inline bool IsSpace(char c) { return kClass.space[static_cast<unsigned char>(c)]; }
inline bool IsDelimiter(char c) { return kClass.delimiter[static_cast<unsigned char>(c)]; }

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

cXmlReader::cXmlReader(cStream& stream) : m_stream(stream) { m_token.reserve(1000); }

bool cXmlReader::Refill() {
    if (m_streamDone)
        return false;
    const uint32_t n = m_stream.Read(m_buffer, static_cast<uint32_t>(kBufferSize));
    if (n == 0) {
        m_streamDone = true;
        return false;
    }
    m_pos = 0;
    m_end = n;
    return true;
}

bool cXmlReader::ReadToken() {
    while (IsSpace(m_char) && !AtEnd())
        m_char = Next();
    m_token.assign(1, m_char);
    if (IsDelimiter(m_char)) {
        m_char = AtEnd() ? '\0' : Next();
        return !AtEnd();
    }
    // Take whole runs of word characters out of the buffer at once.
    for (;;) {
        if (AtEnd())
            return false;
        const size_t start = m_pos;
        while (m_pos < m_end && !IsDelimiter(m_buffer[m_pos]))
            ++m_pos;
        m_token.append(m_buffer + start, m_pos - start);
        if (m_pos < m_end) {
            m_char = Next();
            return !AtEnd();
        }
        // The run reached the end of the buffer: the last byte read is the
        // current character, and the word may go on in the next block.
        m_char = m_buffer[m_end - 1];
    }
}

bool cXmlReader::ReadQuoted(std::string& out) {
    out.clear();
    while (m_char != '"') {
        if (AtEnd()) {
            m_char = '\0';
            return false;
        }
        m_char = Next();
    }
    bool amp = false;
    ScanUntil('"', out, amp);
    m_char = '\0';
    return amp;
}

bool cXmlReader::ScanUntil(char stop, std::string& out, bool& amp) {
    // Values are short: a plain scan beats a library call per value.
    while (!AtEnd()) {
        const size_t start = m_pos;
        while (m_pos < m_end && m_buffer[m_pos] != stop) {
            amp |= m_buffer[m_pos] == '&';
            ++m_pos;
        }
        out.append(m_buffer + start, m_pos - start);
        if (m_pos < m_end) {
            ++m_pos;
            return true;
        }
    }
    return false;
}

bool cXmlReader::ReadText(std::string& out) {
    out.clear();
    while (IsSpace(m_char) && !AtEnd())
        m_char = Next();
    if (m_char == '<')
        return false;
    out += m_char;
    bool amp = m_char == '&';
    if (ScanUntil('<', out, amp))
        m_char = '<';
    TrimString(out);
    return amp;
}

bool cXmlReader::SkipToClose() {
    for (;;) {
        if (!ReadToken())
            return false;
        if (TokenIs('>'))
            return true;
    }
}

void cXmlReader::SkipComment() {
    // A comment whose first word already holds its closing "--" ("<!--x-->")
    // ends there; otherwise read on to the first "--".
    if (m_token.find("--", 3) != std::string::npos)
        return;
    bool hyphen = false;
    for (;;) {
        if (m_char == '-' && hyphen)
            return;
        hyphen = m_char == '-';
        if (AtEnd())
            return;
        m_char = Next();
    }
}

bool cXmlReader::Fail(const std::string& message) {
    LOG_ERR("%s", message.c_str());
    return false;
}

void cXmlReader::DecodeText(std::string& text) {
    if (text.find('&') == std::string::npos)
        return;
    ReplaceAll(text, "&quot;", "\"");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&rt;", ">");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&amp;", "&");
}

void cXmlReader::DecodeAttribute(std::string& text) {
    if (text.find('&') == std::string::npos)
        return;
    ReplaceAll(text, "&quot;", "\"");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&rt;", ">");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&#xD;&#xA;", "&#xA;");
    ReplaceAll(text, "&#xA;", "\n");
    ReplaceAll(text, "&amp;", "&");
}

std::unique_ptr<cXmlNode> cXmlReader::Parse() {
    auto root = std::make_unique<cXmlNode>("");
    if (!ParseInto(*root))
        return nullptr;
    return root;
}

bool cXmlReader::ParseInto(cXmlNode& rootNode) {
    enum { kOutside, kAfterBracket, kStartTag, kEndTag } state = kOutside;
    cXmlNode* const root = &rootNode;
    cXmlNode* current = nullptr;
    int depth = 0;
    std::string text;
    for (;;) {
        if (!ReadToken())
            return true;
        switch (state) {
        case kOutside:
            if (TokenIs('<'))
                state = kAfterBracket;
            else if (m_token[0] != '\xEF' || !StartsWith(m_token, "\xEF\xBB\xBF"))
                return Fail("XmlError::Open tag waiting, but found :" + m_token);
            break;
        case kAfterBracket:
            if (m_token[0] == '!' && StartsWith(m_token, "!--")) {
                SkipComment();
                if (!SkipToClose())
                    return true;
                state = kOutside;
            } else if (m_token[0] == '?' && m_token == "?xml") {
                if (!SkipToClose())
                    return true;
                state = kOutside;
            } else if (TokenIs('/')) {
                state = kEndTag;
            } else {
                if (!current) {
                    root->m_name = m_token;
                    current = root;
                    depth = 1;
                } else {
                    if (depth >= kMaxDepth)
                        return Fail("Xml::Elements nested deeper than " + std::to_string(kMaxDepth) + " levels at " + m_token);
                    current = current->AddChild(m_token);
                    ++depth;
                }
                state = kStartTag;
            }
            break;
        case kEndTag:
            if (!current)
                return Fail("Xml::Closing tag " + m_token + " but no element is open");
            if (m_token != current->m_name)
                return Fail("Xml::Looking for name " + current->m_name + " but found " + m_token);
            current = current->GetParent();
            --depth;
            if (!SkipToClose())
                return true;
            state = kOutside;
            break;
        case kStartTag:
            if (TokenIs('/')) {
                if (!ReadToken())
                    return true;
                if (!TokenIs('>'))
                    return Fail("Xml::Missed close branch in node " + current->m_name);
                current = current->GetParent();
                --depth;
                state = kOutside;
            } else if (TokenIs('>')) {
                if (ReadText(text))
                    DecodeText(text);
                current->m_value.swap(text);
                state = kOutside;
            } else {
                cXmlNode* attribute = current->AddAttribute(m_token);
                if (!ReadToken())
                    return true;
                if (!TokenIs('='))
                    return Fail("Xml::Expected '=' but found " + m_token);
                if (ReadQuoted(text))
                    DecodeAttribute(text);
                attribute->m_value.swap(text);
            }
            break;
        }
    }
}
