#pragma once
#include <string>

#include "engine/core/SharedPtr.h"
#include "engine/core/Stream.h"

class cMemoryStream;

// Where a resource's bytes come from: a stream (a pack entry, with the name of
// the method that compressed it), or the path of a loose file or of the
// resource list that describes the resource. Copies share the stream.
class cResourceSource {
public:
    cResourceSource() = default;
    cResourceSource(const std::string& path, bool describedInXml);
    // packName: the pack the stream is an entry of, for log lines.
    cResourceSource(const cSharedPtr<cStream>& stream, const std::string& archiverName,
                    const std::string& packName = std::string());
    cResourceSource(const cResourceSource& other);
    cResourceSource& operator=(const cResourceSource& other);
    ~cResourceSource();

    // The stream's size; else the size of the file at the path; else 0.
    unsigned GetSize() const;
    // The resource's bytes, uncompressed, into out positioned at 0. False,
    // with out empty, when there is nothing to read or the bytes do not decode.
    bool ReadTo(cMemoryStream& out) const;
    // The stream; opens the file at the path on first use when there is none.
    cSharedPtr<cStream> GetStream();
    void SetStream(const cSharedPtr<cStream>& stream);
    // Drops a stream GetStream opened from the path (its file closes once
    // no reader holds it any more); a pack entry's stream stays.
    void ReleaseFileStream();

    const std::string& GetPath() const { return m_path; }
    const std::string& GetPackName() const { return m_packName; }
    // Where the bytes come from, for log lines: file "path", or pack "name".
    std::string DescribeOrigin() const;
    const std::string& GetArchiverName() const { return m_archiverName; }
    bool IsDescribedInXml() const { return m_describedInXml; }

private:
    cSharedPtr<cStream> m_stream;
    std::string m_path;
    std::string m_archiverName;
    std::string m_packName;
    bool m_describedInXml = false;
    bool m_streamFromPath = false;
};
