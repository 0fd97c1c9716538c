#include "engine/core/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/Stream.h"

namespace {

struct sCharClass {
    bool space[256] = {};
    bool delimiter[256] = {};
    // Every byte value, so a one-character token can be a view.
    char self[256] = {};
    constexpr sCharClass() {
        for (unsigned char c : {'\0', ' ', '\n', '\r', '\t'})
            space[c] = true;
        for (unsigned char c : {'<', '"', '>', ' ', '=', '/', '\t'})
            delimiter[c] = true;
        for (int c = 0; c < 256; ++c)
            self[c] = static_cast<char>(c);
    }
};
constexpr sCharClass kClass;

inline bool IsSpace(char c) { return kClass.space[static_cast<unsigned char>(c)]; }
inline bool IsDelimiter(char c) { return kClass.delimiter[static_cast<unsigned char>(c)]; }
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Reads the rest of a stream whose size is not to be trusted: in pieces
// until a read delivers nothing.
std::unique_ptr<char[]> ReadRest(cStream& stream, size_t& size) {
    constexpr size_t kPiece = 64 * 1024;
    size_t capacity = std::min<size_t>(stream.GetRemaining(), 16 * 1024 * 1024) + 1;
    std::unique_ptr<char[]> data(new char[capacity]);
    size = 0;
    for (;;) {
        if (size == capacity) {
            const size_t grown = capacity + std::max(capacity / 2, kPiece);
            std::unique_ptr<char[]> more(new char[grown]);
            std::memcpy(more.get(), data.get(), size);
            data.swap(more);
            capacity = grown;
        }
        const uint32_t n = stream.Read(data.get() + size, static_cast<uint32_t>(std::min<size_t>(capacity - size, 0xFFFFFFFFu)));
        if (n == 0)
            return data;
        size += n;
    }
}

} // namespace

cXmlReader::cXmlReader(cStream& stream) : m_stream(stream) {}

cXmlReader::~cXmlReader() = default;

void cXmlReader::Open() {
    // A plain memory stream is read in place (subclasses may read
    // differently, so they take the general way).
    if (typeid(m_stream) == typeid(cMemoryStream)) {
        auto& memory = static_cast<cMemoryStream&>(m_stream);
        m_pos = reinterpret_cast<const char*>(memory.GetData()) + memory.Position();
        m_end = reinterpret_cast<const char*>(memory.GetData()) + memory.Size();
        memory.Seek(0, cStream::kEnd);
        return;
    }
    size_t size = 0;
    m_copy = ReadRest(m_stream, size);
    m_pos = m_copy.get();
    m_end = m_pos + size;
}

bool cXmlReader::ReadToken() {
    // Locals, so the loops keep the cursor in registers (the input is read
    // as char, which could alias the members).
    const char* p = m_pos;
    const char* const end = m_end;
    char c = m_char;
    while (IsSpace(c) && p != end)
        c = *p++;
    if (IsDelimiter(c)) {
        m_token = std::string_view(&kClass.self[static_cast<unsigned char>(c)], 1);
        m_char = p == end ? '\0' : *p++;
        m_pos = p;
        return p != end;
    }
    // A word: the current character, which was the last one taken, and the
    // run of word characters after it.
    if (p == end) {
        m_pos = p;
        m_char = c;
        return false;
    }
    const char* start = p - 1;
    while (p != end && !IsDelimiter(*p))
        ++p;
    if (p == end) {
        m_pos = p;
        m_char = c;
        return false;
    }
    m_token = std::string_view(start, static_cast<size_t>(p - start));
    m_char = *p++;
    m_pos = p;
    return p != end;
}

bool cXmlReader::ReadQuoted(std::string_view& out) {
    out = std::string_view();
    while (m_char != '"') {
        if (AtEnd()) {
            m_char = '\0';
            return false;
        }
        m_char = Next();
    }
    // Values are short: a plain scan beats a library call per value.
    const char* start = m_pos;
    const char* p = start;
    bool amp = false;
    while (p < m_end && *p != '"') {
        amp |= *p == '&';
        ++p;
    }
    out = std::string_view(start, static_cast<size_t>(p - start));
    m_pos = p < m_end ? p + 1 : m_end;
    m_char = '\0';
    return amp;
}

bool cXmlReader::ReadText(std::string_view& out) {
    out = std::string_view();
    while (IsSpace(m_char) && !AtEnd())
        m_char = Next();
    if (m_char == '<')
        return false;
    if (AtEnd()) {
        // Only the current character is left; a blank trims away.
        if (!IsBlank(m_char))
            out = std::string_view(m_pos - 1, 1);
        return m_char == '&';
    }
    const char* start = m_pos - 1;
    const char* open = static_cast<const char*>(std::memchr(m_pos, '<', static_cast<size_t>(m_end - m_pos)));
    const char* stop = open ? open : m_end;
    m_pos = open ? open + 1 : m_end;
    if (open)
        m_char = '<';
    while (start < stop && IsBlank(*start))
        ++start;
    while (stop > start && IsBlank(stop[-1]))
        --stop;
    out = std::string_view(start, static_cast<size_t>(stop - start));
    return out.find('&') != std::string_view::npos;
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
    if (m_token.find("--", 3) != std::string_view::npos)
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

namespace {

struct sEntity {
    std::string_view name;
    char with;
};

// Replaces the entities in one pass, in place (every replacement is shorter
// than its entity). Entities never overlap, as each holds one "&", at its
// start; the attribute form also turns "&#xD;&#xA;" into one line break.
void DecodeEntities(std::string& text, bool attribute) {
    static constexpr sEntity kText[] = {{"&quot;", '"'}, {"&lt;", '<'}, {"&rt;", '>'}, {"&gt;", '>'}, {"&amp;", '&'}};
    static constexpr sEntity kAttribute[] = {{"&quot;", '"'}, {"&lt;", '<'},        {"&rt;", '>'}, {"&gt;", '>'},
                                             {"&#xD;&#xA;", '\n'}, {"&#xA;", '\n'}, {"&amp;", '&'}};
    size_t in = text.find('&');
    if (in == std::string::npos)
        return;
    size_t out = in;
    while (in < text.size()) {
        if (text[in] == '&') {
            const std::string_view rest(text.data() + in, text.size() - in);
            const sEntity* found = nullptr;
            for (const sEntity& e : attribute ? std::span<const sEntity>(kAttribute) : std::span<const sEntity>(kText))
                if (rest.starts_with(e.name)) {
                    found = &e;
                    break;
                }
            if (found) {
                text[out++] = found->with;
                in += found->name.size();
                continue;
            }
        }
        text[out++] = text[in++];
    }
    text.resize(out);
}

} // namespace

void cXmlReader::DecodeText(std::string& text) { DecodeEntities(text, false); }

void cXmlReader::DecodeAttribute(std::string& text) { DecodeEntities(text, true); }

std::unique_ptr<cXmlNode> cXmlReader::Parse() {
    auto root = std::make_unique<cXmlNode>("");
    if (!ParseInto(*root))
        return nullptr;
    return root;
}

bool cXmlReader::ParseInto(cXmlNode& rootNode) {
    Open();
    enum { kOutside, kAfterBracket, kStartTag, kEndTag } state = kOutside;
    cXmlNode* const root = &rootNode;
    cXmlNode* current = nullptr;
    int depth = 0;
    std::string_view value;
    for (;;) {
        if (!ReadToken())
            return true;
        switch (state) {
        case kOutside:
            if (TokenIs('<'))
                state = kAfterBracket;
            else if (!m_token.starts_with("\xEF\xBB\xBF"))
                return Fail("XmlError::Open tag waiting, but found :" + std::string(m_token));
            break;
        case kAfterBracket:
            if (m_token.starts_with("!--")) {
                SkipComment();
                if (!SkipToClose())
                    return true;
                state = kOutside;
            } else if (m_token == "?xml") {
                if (!SkipToClose())
                    return true;
                state = kOutside;
            } else if (TokenIs('/')) {
                state = kEndTag;
            } else {
                if (!current) {
                    root->m_name.assign(m_token);
                    current = root;
                    depth = 1;
                } else {
                    if (depth >= kMaxDepth)
                        return Fail("Xml::Elements nested deeper than " + std::to_string(kMaxDepth) + " levels at " +
                                    std::string(m_token));
                    current = current->AddChild(m_token);
                    ++depth;
                }
                state = kStartTag;
            }
            break;
        case kEndTag:
            if (!current)
                return Fail("Xml::Closing tag " + std::string(m_token) + " but no element is open");
            if (m_token != current->m_name)
                return Fail("Xml::Looking for name " + current->m_name + " but found " + std::string(m_token));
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
                const bool amp = ReadText(value);
                current->m_value.clear();
                current->m_value.append(value);
                if (amp)
                    DecodeText(current->m_value);
                state = kOutside;
            } else {
                // The attribute joins the tree even when its value never comes.
                const std::string_view name = m_token;
                if (!ReadToken()) {
                    current->AddAttribute(name);
                    return true;
                }
                if (!TokenIs('=')) {
                    current->AddAttribute(name);
                    return Fail("Xml::Expected '=' but found " + std::string(m_token));
                }
                const bool amp = ReadQuoted(value);
                cXmlNode* attribute = current->AddAttribute(name, value);
                if (amp)
                    DecodeAttribute(attribute->m_value);
            }
            break;
        }
    }
}
