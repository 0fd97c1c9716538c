#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/resources/ArchiverMethod.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Singleton.h"

class cStream;
class cMemoryStream;

// Keeps the compression methods of packs by name. The empty method name
// always means "stored": the bytes are copied unchanged.
class cArchiver : public Singletone<cArchiver> {
    friend class Singletone<cArchiver>;

public:
    // Compression modes of Compress (and of pack writing).
    enum eMode { kModeDefault = 0, kModeSmallest = 1, kModeStore = 2 };

    ~cArchiver() override;

    // The first method added becomes the default one; a method of the same
    // name replaces the earlier one.
    bool AddMethod(const cSharedPtr<cArchiverMethod>& method);
    // The empty name, then every method name in ascending order.
    void GetMethodNames(std::vector<std::string>& names) const;
    const std::string& GetDefaultMethodName() const { return m_defaultName; }

    // Appends the input, compressed by the mode, to output and names the
    // method used (empty when stored). Never fails: a failing method falls
    // back to the stored form.
    bool Compress(cStream& input, cStream& output, int mode, std::string& methodName);
    // Decodes input by the method name and appends the result to output.
    bool Decompress(cStream& input, cStream& output, const std::string& methodName);
    // Decodes input by the method name straight into output, positioned at 0;
    // output is left empty on failure.
    bool Decompress(cStream& input, cMemoryStream& output, const std::string& methodName);
    // Whether input, stored by the method, claims to decode to more than
    // kMaxDecodedEntryBytes; the claim goes to claimed. Reads the claim only
    // when the input's size alone does not rule it out. An unknown method or
    // an unreadable claim is not too large here: decoding reports those.
    bool ClaimsTooMuch(cStream& input, const std::string& methodName, uint64_t& claimed) const;

private:
    cArchiver();
    cArchiverMethod* FindMethod(const std::string& name) const;

    std::map<std::string, cSharedPtr<cArchiverMethod>> m_methods;
    std::string m_defaultName;
};
