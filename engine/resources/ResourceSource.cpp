/*
 * Supplies a resource's bytes from a held stream or from a file path; for size and reading, a held
 * stream wins over the path. GetStream turns a path into a held stream, and m_streamFromPath
 * remembers that, so ReleaseFileStream can tell it from a stream given from outside.
 */
#include "engine/resources/ResourceSource.h"

#include "engine/resources/Archiver.h"
#include "engine/core/FileStream.h"
#include "engine/core/MemoryStream.h"

cResourceSource::cResourceSource(const std::string& path, bool describedInXml)
    : m_path(path), m_describedInXml(describedInXml) {}

cResourceSource::cResourceSource(const cSharedPtr<cStream>& stream, const std::string& archiverName,
                                 const std::string& packName)
    : m_stream(stream), m_archiverName(archiverName), m_packName(packName) {}

cResourceSource::cResourceSource(const cResourceSource& other) = default;
cResourceSource& cResourceSource::operator=(const cResourceSource& other) = default;
cResourceSource::~cResourceSource() = default;

// For a compressed pack entry this counts the stored bytes, not the bytes ReadTo produces.
unsigned cResourceSource::GetSize() const {
    if (m_stream)
        return m_stream->GetSize();
    if (m_path.empty())
        return 0;
    cFileStream file(m_path, kOpenExisting, kAccessRead, kShareRead);
    return file.GetSize();
}

bool cResourceSource::ReadTo(cMemoryStream& out) const {
    out.Clear();
    if (m_stream) {
        return cArchiver::Instance()->Decompress(*m_stream, out, m_archiverName);
    }
    if (m_path.empty())
        return false;
    cFileStream file(m_path, kOpenExisting, kAccessRead, kShareRead);
    if (!file.IsOpen())
        return false;
    if (!out.LoadFrom(file)) {
        out.Clear();
        return false;
    }
    out.Seek(0, cStream::kBegin);
    return true;
}

cSharedPtr<cStream> cResourceSource::GetStream() {
    if (!m_stream && !m_path.empty()) {
        m_stream = cSharedPtr<cStream>(new cFileStream(m_path, kOpenExisting, kAccessRead, kShareRead));
        m_streamFromPath = true;
    }
    return m_stream;
}

void cResourceSource::SetStream(const cSharedPtr<cStream>& stream) {
    m_stream = stream;
    // A stream handed in must survive ReleaseFileStream, even when it replaces one opened from the
    // path.
    m_streamFromPath = false;
}

void cResourceSource::ReleaseFileStream() {
    if (!m_streamFromPath)
        return;
    // The path is kept, so the next GetStream opens the file again. A copy made while the file was
    // open has its own reference and flag and must release separately.
    m_stream = cSharedPtr<cStream>();
    m_streamFromPath = false;
}

std::string cResourceSource::DescribeOrigin() const {
    if (!m_path.empty())
        return "file \"" + m_path + "\"";
    if (!m_packName.empty())
        return "pack \"" + m_packName + "\"";
    return "a stream";
}
