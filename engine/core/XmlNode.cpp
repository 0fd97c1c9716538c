#include "XmlNode.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

cXmlNode::cXmlNode(const std::string& name) : m_name(name) {}

cXmlNode::~cXmlNode() { Clear(); }

void cXmlNode::Clear() {
    if (!m_firstChild && !m_firstAttribute)
        return;
    std::vector<cXmlNode*> pending;
    for (cXmlNode* c = m_firstChild; c; c = c->m_next)
        pending.push_back(c);
    for (cXmlNode* a = m_firstAttribute; a; a = a->m_next)
        pending.push_back(a);
    m_firstChild = m_lastChild = m_firstAttribute = m_lastAttribute = nullptr;
    while (!pending.empty()) {
        cXmlNode* n = pending.back();
        pending.pop_back();
        for (cXmlNode* c = n->m_firstChild; c; c = c->m_next)
            pending.push_back(c);
        for (cXmlNode* a = n->m_firstAttribute; a; a = a->m_next)
            pending.push_back(a);
        n->m_firstChild = n->m_lastChild = n->m_firstAttribute = n->m_lastAttribute = nullptr;
        delete n;
    }
}

cXmlNode* cXmlNode::FindAttribute(const std::string& name) const {
    for (cXmlNode* a = m_firstAttribute; a; a = a->m_next)
        if (a->m_name == name)
            return a;
    return nullptr;
}

cXmlNode* cXmlNode::FindChild(const std::string& path) const {
    const cXmlNode* node = this;
    size_t start = 0;
    for (;;) {
        if (start == path.size())
            return node->m_firstChild;
        const size_t sep = path.find('\\', start);
        const size_t len = (sep == std::string::npos ? path.size() : sep) - start;
        cXmlNode* found = nullptr;
        for (cXmlNode* c = node->m_firstChild; c; c = c->m_next) {
            if (c->m_name.size() == len && path.compare(start, len, c->m_name) == 0) {
                found = c;
                break;
            }
        }
        if (!found || sep == std::string::npos)
            return found;
        node = found;
        start = sep + 1;
    }
}

cXmlNode* cXmlNode::GetOrCreateChild(const std::string& path) {
    cXmlNode* node = this;
    size_t start = 0;
    for (;;) {
        const size_t sep = path.find('\\', start);
        if (sep == std::string::npos)
            return node->AddChild(path.substr(start));
        const size_t len = sep - start;
        cXmlNode* found = nullptr;
        for (cXmlNode* c = node->m_firstChild; c; c = c->m_next) {
            if (c->m_name.size() == len && path.compare(start, len, c->m_name) == 0) {
                found = c;
                break;
            }
        }
        node = found ? found : node->AddChild(path.substr(start, len));
        start = sep + 1;
    }
}

void cXmlNode::Adopt(cXmlNode* node, bool attribute) {
    node->m_parent = this;
    node->m_isAttribute = attribute;
    node->m_next = nullptr;
    cXmlNode*& first = attribute ? m_firstAttribute : m_firstChild;
    cXmlNode*& last = attribute ? m_lastAttribute : m_lastChild;
    node->m_prev = last;
    if (last)
        last->m_next = node;
    else
        first = node;
    last = node;
}

cXmlNode* cXmlNode::AddChild(const std::string& name) {
    cXmlNode* node = new cXmlNode(name);
    Adopt(node, false);
    return node;
}

cXmlNode* cXmlNode::AddAttribute(const std::string& name) {
    cXmlNode* node = new cXmlNode(name);
    Adopt(node, true);
    return node;
}

void cXmlNode::Unlink() {
    if (!m_parent)
        return;
    cXmlNode*& first = m_isAttribute ? m_parent->m_firstAttribute : m_parent->m_firstChild;
    cXmlNode*& last = m_isAttribute ? m_parent->m_lastAttribute : m_parent->m_lastChild;
    if (m_prev)
        m_prev->m_next = m_next;
    else
        first = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
    else
        last = m_prev;
    m_parent = m_next = m_prev = nullptr;
}

bool cXmlNode::AppendChild(cXmlNode* node) {
    if (!node)
        return false;
    for (const cXmlNode* a = this; a; a = a->m_parent)
        if (a == node)
            return false;
    node->Unlink();
    Adopt(node, false);
    return true;
}

void cXmlNode::Swap(cXmlNode& other) {
    if (&other == this)
        return;
    std::swap(m_name, other.m_name);
    std::swap(m_value, other.m_value);
    std::swap(m_firstChild, other.m_firstChild);
    std::swap(m_lastChild, other.m_lastChild);
    std::swap(m_firstAttribute, other.m_firstAttribute);
    std::swap(m_lastAttribute, other.m_lastAttribute);
    for (cXmlNode* n : {this, &other}) {
        for (cXmlNode* c = n->m_firstChild; c; c = c->m_next)
            c->m_parent = n;
        for (cXmlNode* a = n->m_firstAttribute; a; a = a->m_next)
            a->m_parent = n;
    }
}

int cXmlNode::GetAttributeCount() const {
    int n = 0;
    for (cXmlNode* a = m_firstAttribute; a; a = a->m_next)
        ++n;
    return n;
}

int cXmlNode::GetChildCount() const {
    int n = 0;
    for (cXmlNode* c = m_firstChild; c; c = c->m_next)
        ++n;
    return n;
}

namespace {

// Skips what the C library's conversions skip before a number.
const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f'))
        ++p;
    return p;
}

} // namespace

int cXmlNode::ParseInt(const std::string& text) {
    const char* p = SkipBlanks(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Digits only, so the sign handled above is the only one accepted.
    if (p == end || *p < '0' || *p > '9')
        return 0;
    uint64_t magnitude = 0;
    auto [stop, ec] = std::from_chars(p, end, magnitude);
    (void)stop;
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    if (ec == std::errc::result_out_of_range || magnitude > limit)
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
}

float cXmlNode::ParseFloat(const std::string& text) {
    const char* end = text.data() + text.size();
    const char* p = SkipBlanks(text.data(), end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // A second sign is no number.
    if (p < end && (*p == '+' || *p == '-'))
        return 0.0f;
    double value = 0.0;
    auto [stop, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (stop == p)
        return 0.0f;
    if (ec == std::errc::result_out_of_range) {
        // Too large becomes infinite, too small zero, as the C library does.
        bool tiny = false;
        for (const char* q = p; q + 1 < stop; ++q)
            if (*q == 'e' || *q == 'E')
                tiny = q[1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    if (value > std::numeric_limits<float>::max())
        value = HUGE_VAL;
    return static_cast<float>(negative ? -value : value);
}

void GetXmlAttribute(std::string& out, const cXmlNode* node, const std::string& name, const std::string& defaultValue) {
    const cXmlNode* a = node ? node->FindAttribute(name) : nullptr;
    out = a ? a->m_value : defaultValue;
}
