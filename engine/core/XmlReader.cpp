#include "engine/core/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The scans below look at sixteen bytes at a time where SSE2 is there; the
// last few bytes of the input are looked at one by one, so nothing past the
// end is ever read.
#if defined(__SSE2__)
inline __m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i Match(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
#endif

// The first delimiter in [p, end), or end.
const char* FindDelimiter(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = Load16(p);
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(Match(v, '<'), Match(v, '"')), _mm_or_si128(Match(v, '>'), Match(v, ' '))),
            _mm_or_si128(_mm_or_si128(Match(v, '='), Match(v, '/')), Match(v, '\t')));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p != end && !IsDelimiter(*p))
        ++p;
    return p;
}

// The first byte in [p, end) that is not a space, or end.
const char* SkipSpaces(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = Load16(p);
        const __m128i space = _mm_or_si128(_mm_or_si128(Match(v, ' '), Match(v, '\t')),
                                           _mm_or_si128(_mm_or_si128(Match(v, '\n'), Match(v, '\r')), Match(v, '\0')));
        if (const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(space)) & 0xFFFFu)
            return p + __builtin_ctz(other);
    }
#endif
    while (p != end && IsSpace(*p))
        ++p;
    return p;
}

// The first '"' in [p, end), or end; amp is set when an "&" comes before it.
const char* FindQuote(const char* p, const char* end, bool& amp) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = Load16(p);
        const unsigned quotes = static_cast<unsigned>(_mm_movemask_epi8(Match(v, '"')));
        const unsigned amps = static_cast<unsigned>(_mm_movemask_epi8(Match(v, '&')));
        if (quotes) {
            const unsigned at = static_cast<unsigned>(__builtin_ctz(quotes));
            amp |= (amps & ((1u << at) - 1u)) != 0;
            return p + at;
        }
        amp |= amps != 0;
    }
#endif
    while (p != end && *p != '"') {
        amp |= *p == '&';
        ++p;
    }
    return p;
}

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

cXmlReader::cXmlReader(cStream& stream, std::string sourceName)
    : m_stream(stream), m_sourceName(std::move(sourceName)) {}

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
    // as char, which could alias the members). A current character that is
    // not blank is the byte just before the cursor.
    const char* p = m_pos;
    const char* const end = m_end;
    char c = m_char;
    if (IsSpace(c)) {
        const char* word = SkipSpaces(p, end);
        if (word == end) {
            m_pos = end;
            m_char = '\0';
            return false;
        }
        c = *word;
        p = word + 1;
    }
    if (IsDelimiter(c)) {
        m_token = std::string_view(&kClass.self[static_cast<unsigned char>(c)], 1);
    } else {
        // A word: the current character and the run of word characters after it.
        const char* start = p - 1;
        p = FindDelimiter(p, end);
        m_token = std::string_view(start, static_cast<size_t>(p - start));
    }
    m_char = p == end ? '\0' : *p++;
    m_pos = p;
    return true;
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
    const char* start = m_pos;
    bool amp = false;
    const char* p = FindQuote(start, m_end, amp);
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
        // Only the current character is left; a blank trims away. It is
        // taken: nothing follows.
        const char last = m_char;
        m_char = '\0';
        if (!IsBlank(last))
            out = std::string_view(m_pos - 1, 1);
        return last == '&';
    }
    const char* start = m_pos - 1;
    const char* open = static_cast<const char*>(std::memchr(m_pos, '<', static_cast<size_t>(m_end - m_pos)));
    const char* stop = open ? open : m_end;
    m_pos = open ? open + 1 : m_end;
    m_char = open ? '<' : '\0';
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
        if (AtEnd()) {
            m_char = '\0'; // no "--": the comment is cut
            return;
        }
        m_char = Next();
    }
}

bool cXmlReader::Fail(const std::string& message) {
    if (m_sourceName.empty())
        LOG_ERR("%s", message.c_str());
    else
        LOG_ERR("%s (in \"%s\")", message.c_str(), m_sourceName.c_str());
    return false;
}

namespace {

// The character an entity at the start of rest stands for, and its length
// (0 when rest starts with none).
char MatchEntity(std::string_view rest, bool attribute, size_t& length) {
    struct sEntity {
        std::string_view name;
        char with;
        bool attributeOnly;
    };
    static constexpr sEntity kEntities[] = {{"&quot;", '"', false},      {"&lt;", '<', false},
                                            {"&rt;", '>', false},        {"&gt;", '>', false},
                                            {"&#xD;&#xA;", '\n', true}, {"&#xA;", '\n', true},
                                            {"&amp;", '&', false}};
    for (const sEntity& e : kEntities)
        if ((attribute || !e.attributeOnly) && rest.starts_with(e.name)) {
            length = e.name.size();
            return e.with;
        }
    length = 0;
    return 0;
}

// Replaces the entities in one pass, in place (every replacement is shorter
// than its entity). Entities never overlap, as each holds one "&", at its
// start; the attribute form also turns "&#xD;&#xA;" into one line break.
void DecodeEntities(std::string& text, bool attribute) {
    char* const data = text.data();
    const size_t size = text.size();
    const void* first = std::memchr(data, '&', size);
    if (!first)
        return;
    size_t in = static_cast<size_t>(static_cast<const char*>(first) - data);
    size_t out = in;
    while (in < size) {
        // Here data[in] is an "&".
        size_t length = 0;
        const char c = MatchEntity(std::string_view(data + in, size - in), attribute, length);
        data[out++] = length ? c : '&';
        in += length ? length : 1;
        const void* next = std::memchr(data + in, '&', size - in);
        const size_t stop = next ? static_cast<size_t>(static_cast<const char*>(next) - data) : size;
        std::memmove(data + out, data + in, stop - in);
        out += stop - in;
        in = stop;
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
    bool sawRoot = false;
    int depth = 0;
    std::string_view value;
    for (;;) {
        if (!ReadToken())
            return state == kOutside ? Finish(current, sawRoot) : Cut();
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
                    return Cut();
                state = kOutside;
            } else if (m_token == "?xml") {
                if (!SkipToClose())
                    return Cut();
                state = kOutside;
            } else if (TokenIs('/')) {
                state = kEndTag;
            } else {
                if (!current) {
                    root->m_name.assign(m_token);
                    current = root;
                    sawRoot = true;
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
                return Cut();
            state = kOutside;
            break;
        case kStartTag:
            if (TokenIs('/')) {
                if (!ReadToken())
                    return Cut();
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
                    return Cut();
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

// A file cut short (a write that never finished, a partial copy) must not
// read as whole: whatever followed the cut would silently go missing.
bool cXmlReader::Finish(const cXmlNode* open, bool sawRoot) {
    if (open)
        return Fail("Xml::Element " + open->m_name + " is not closed at the end of the input");
    if (!sawRoot)
        return Fail("Xml::No element before the end of the input");
    return true;
}

bool cXmlReader::Cut() { return Fail("Xml::The input ends inside a tag"); }
