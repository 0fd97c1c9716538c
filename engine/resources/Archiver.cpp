/*
 * Packs and unpacks streams with methods looked up by name. The constructor adds the zlib method
 * first, which makes it the default. Compress reports the name of the method it used, and the
 * caller must keep that name with the bytes, since Decompress picks the method by it alone.
 */
#include "engine/resources/Archiver.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/ZlibArchiver.h"

namespace {

void AppendWhole(cStream& input, cStream& output) {
    output.Seek(0, cStream::kEnd);
    output.CopyFrom(input, cStream::kAll);
}

} // namespace

cArchiver::cArchiver() { AddMethod(cSharedPtr<cArchiverMethod>(new cZlibArchiver())); }

cArchiver::~cArchiver() = default;

bool cArchiver::AddMethod(const cSharedPtr<cArchiverMethod>& method) {
    if (!method)
        return false;
    const std::string name = method->GetName();
    // The default is kept as a name, so replacing the method of that name also changes what the
    // default mode uses.
    if (m_methods.empty())
        m_defaultName = name;
    m_methods[name] = method;
    return true;
}

void cArchiver::GetMethodNames(std::vector<std::string>& names) const {
    names.clear();
    // The empty name takes row 0, matching the archiver index 0 that means stored in a pack entry.
    names.emplace_back();
    for (const auto& [name, method] : m_methods)
        names.push_back(name);
}

cArchiverMethod* cArchiver::FindMethod(const std::string& name) const {
    auto it = m_methods.find(name);
    return it == m_methods.end() ? nullptr : it->second.Get();
}

bool cArchiver::Compress(cStream& input, cStream& output, int mode, std::string& methodName) {
    methodName.clear();
    if (mode == kModeDefault) {
        cArchiverMethod* method = FindMethod(m_defaultName);
        cMemoryStream packed;
        // The packed form is kept even when it is larger than the input; only a missing or failing
        // method leads to storing.
        if (method && method->Compress(input, packed)) {
            methodName = m_defaultName;
            AppendWhole(packed, output);
        } else {
            AppendWhole(input, output);
        }
        return true;
    }
    if (mode == kModeSmallest) {
        // The stored form is the one to beat: for 100 input bytes a packed size of 100 stays
        // stored and 99 wins. On a tie between methods the first name in order stays.
        cMemoryStream best(input);
        for (const auto& [name, method] : m_methods) {
            cMemoryStream packed;
            if (method->Compress(input, packed) && packed.GetSize() < best.GetSize()) {
                best.Swap(packed);
                methodName = name;
            }
        }
        AppendWhole(best, output);
        return true;
    }
    // kModeStore and any unknown mode end here, with the method name left empty.
    AppendWhole(input, output);
    return true;
}

bool cArchiver::ClaimsTooMuch(cStream& input, const std::string& methodName, uint64_t& claimed) const {
    claimed = 0;
    cArchiverMethod* method = methodName.empty() ? nullptr : FindMethod(methodName);
    if (!method || method->MaxDecodedSize(input.GetSize()) <= kMaxDecodedEntryBytes)
        return false;
    // A claim of exactly 256 MB still passes.
    return method->ReadClaimedSize(input, claimed) && claimed > kMaxDecodedEntryBytes;
}

bool cArchiver::Decompress(cStream& input, cStream& output, const std::string& methodName) {
    if (methodName.empty()) {
        AppendWhole(input, output);
        return true;
    }
    cArchiverMethod* method = FindMethod(methodName);
    if (!method) {
        LOG_ERR("archiver method not found %s", methodName.c_str());
        return false;
    }
    // Decoding goes to a separate stream first, so a failure leaves output as it was.
    cMemoryStream decoded;
    if (!method->Decompress(input, decoded))
        return false;
    AppendWhole(decoded, output);
    return true;
}

// Unlike the overload above, this one replaces what output held, and a failure loses the old
// content too.
bool cArchiver::Decompress(cStream& input, cMemoryStream& output, const std::string& methodName) {
    if (methodName.empty()) {
        output.Clear();
        output.CopyFrom(input, cStream::kAll);
        output.Seek(0, cStream::kBegin);
        return true;
    }
    cArchiverMethod* method = FindMethod(methodName);
    if (!method) {
        LOG_ERR("archiver method not found %s", methodName.c_str());
        output.Clear();
        return false;
    }
    if (!method->Decompress(input, output)) {
        output.Clear();
        return false;
    }
    output.Seek(0, cStream::kBegin);
    return true;
}
