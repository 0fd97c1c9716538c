// XML text from outside: whatever parses must write and parse back to the
// same tree when its element texts hold no line breaks or outer blanks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool TextSurvives(const cXmlNode& node) {
    for (const cXmlNode* c = node.GetFirstChild(); c; c = c->GetNext())
        if (!TextSurvives(*c))
            return false;
    const std::string& v = node.m_value;
    if (v.find_first_of("\n\r") != std::string::npos)
        return false;
    if (!v.empty() && (static_cast<unsigned char>(v.front()) <= 0x20 || static_cast<unsigned char>(v.back()) <= 0x20))
        return false;
    // Names and values the reader cannot see again as written.
    if (node.m_name.empty() || node.m_name.find_first_of("<>\"= /\t\r\n&!?") != std::string::npos ||
        node.m_name.find('\0') != std::string::npos || v.find('\0') != std::string::npos)
        return false;
    for (const cXmlNode* a = node.GetFirstAttribute(); a; a = a->GetNext())
        if (a->m_name.empty() || a->m_name.find_first_of("<>\"= /\t\r\n") != std::string::npos ||
            a->m_value.find_first_of(std::string("\r\0", 2)) != std::string::npos)
            return false;
    return true;
}

// One byte per read: every character lies on a boundary of the reader's buffer.
class cTrickleStream : public cMemoryStream {
public:
    using cMemoryStream::cMemoryStream;
    uint32_t Read(void* buffer, uint32_t count) override { return cMemoryStream::Read(buffer, count ? 1 : 0); }
};

std::string Dump(const cXmlNode& node) {
    std::string out = node.m_name + "{" + node.m_value + "}[";
    for (const cXmlNode* a = node.GetFirstAttribute(); a; a = a->GetNext())
        out += a->m_name + "=" + a->m_value + ";";
    out += "](";
    for (const cXmlNode* c = node.GetFirstChild(); c; c = c->GetNext())
        out += Dump(*c) + ",";
    return out + ")";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cMemoryStream in(data, static_cast<uint32_t>(size));
    cXmlDocument doc("");
    const bool loaded = doc.Load(in);
    cTrickleStream trickle(data, static_cast<uint32_t>(size));
    cXmlDocument slow("");
    if (slow.Load(trickle) != loaded || Dump(slow.GetRoot()) != Dump(doc.GetRoot()))
        __builtin_trap();
    if (!loaded)
        return 0;
    cMemoryStream out;
    if (!doc.Save(out))
        __builtin_trap();
    if (!TextSurvives(doc.GetRoot()))
        return 0;
    out.Seek(0, cStream::kBegin);
    cXmlDocument again("");
    if (!again.Load(out) || Dump(again.GetRoot()) != Dump(doc.GetRoot()))
        __builtin_trap();
    return 0;
}
