/*
 * Reads, writes and positions a system file through the platform layer. cFileHandle owns the
 * descriptor and the end mark, while cFileStream holds a handle only when the open succeeded, and
 * its methods test for that before they touch the descriptor. Read and ReadAt gather pieces until
 * the count is met; Read moves the position and may set the end mark, ReadAt does neither.
 */
#include "engine/core/FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"
#include "platform/system/SystemFile.h"

cFileHandle::cFileHandle(const std::string& path, int creation, int access) {
    const bool write = (access & kAccessWrite) != 0;
    // Without the write bit the file is opened for reading even when kAccessRead is absent, so
    // there is always one direction to open in.
    const bool read = (access & kAccessRead) != 0 || !write;
    int error = 0;
    m_fd = platform::FileOpen(path, creation, read, write, error, (access & kAccessAppend) != 0,
                              (access & kAccessNoFollow) != 0);
    if (m_fd < 0) {
        LOG_ERR("Could not open file: %s error: %d (%s)", path.c_str(), error, std::strerror(error));
        if (error == ENXIO)
            LOG_ERR("\"%s\" is not a regular file (a pipe or a device is never opened)", path.c_str());
    }
}

cFileHandle::~cFileHandle() { platform::FileClose(m_fd); }

cFileStream::cFileStream(const std::string& path, int creation, int access, int /*share*/) : m_path(path) {
    // Sharing is advisory on this system; other openers are never refused.
    auto* handle = new cFileHandle(path, creation, access);
    // A failed handle is dropped at once, so a filled m_file means an open descriptor.
    if (handle->IsValid())
        m_file.Reset(handle);
    else
        delete handle;
}

bool cFileStream::Flush() { return m_file && platform::FileSync(m_file->Descriptor()); }

bool cFileStream::IsEof() { return !m_file || m_file->m_eof; }

// A file of 5 GiB answers 0xFFFFFFFF instead of wrapping to 1 GiB.
uint32_t cFileStream::GetSize() {
    return static_cast<uint32_t>(std::min<int64_t>(GetFullSize(), 0xFFFFFFFFll));
}

int64_t cFileStream::GetFullSize() {
    if (!m_file)
        return 0;
    return std::max<int64_t>(platform::FileGetSize(m_file->Descriptor()), 0);
}

bool cFileStream::SetSize(uint32_t size) {
    if (!m_file)
        return false;
    m_file->m_eof = false;
    const int fd = m_file->Descriptor();
    // Moves to the new end first, so the position does not lie beyond a shortened file; a failed
    // seek leaves the size alone.
    return platform::FileSeek(fd, size, kBegin) >= 0 && platform::FileTruncate(fd, size);
}

uint32_t cFileStream::Read(void* buffer, uint32_t count) {
    if (!m_file || count == 0)
        return 0;
    uint32_t done = 0;
    while (done < count) {
        int error = 0;
        const int64_t n = platform::FileRead(m_file->Descriptor(), static_cast<char*>(buffer) + done,
                                             count - done, error);
        if (n < 0) {
            // The bytes before the failure were delivered and the position
            // moved past them: answering 0 would have the caller read them
            // again or take them for missing.
            LOG_ERR("Could not read file: %s error: %d (%s)", m_path.c_str(), error, std::strerror(error));
            break;
        }
        if (n == 0) {
            // Only a read that finds nothing marks the end, as a short read
            // still delivered bytes.
            if (done == 0)
                m_file->m_eof = true;
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t cFileStream::ReadAt(uint32_t offset, void* buffer, uint32_t count) {
    if (!m_file)
        return 0;
    uint32_t done = 0;
    while (done < count) {
        int error = 0;
        // The sum is made in 64 bits: offset 4294967290 with 10 bytes done asks for 4294967300,
        // not for 4.
        const int64_t n = platform::FileReadAt(m_file->Descriptor(), static_cast<char*>(buffer) + done, count - done,
                                               static_cast<int64_t>(offset) + done, error);
        if (n < 0) {
            LOG_ERR("Could not read file: %s error: %d (%s)", m_path.c_str(), error, std::strerror(error));
            return done;
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t cFileStream::Write(const void* buffer, uint32_t count) {
    if (!m_file)
        return 0;
    m_file->m_eof = false;
    int error = 0;
    // One call only: a short write is passed on as its count and a failure as 0, so callers
    // compare the answer with count.
    const int64_t n = platform::FileWrite(m_file->Descriptor(), buffer, count, error);
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

uint32_t cFileStream::Seek(int32_t offset, int origin) {
    if (!m_file)
        return 0;
    m_file->m_eof = false;
    const int64_t pos = platform::FileSeek(m_file->Descriptor(), offset, origin);
    // A refused seek answers the position the file still has.
    if (pos < 0)
        return GetPosition();
    return static_cast<uint32_t>(pos);
}

uint32_t cFileStream::GetPosition() {
    if (!m_file)
        return 0;
    // Asks by a seek of zero from the current place, without going through Seek, so the end mark
    // survives.
    const int64_t pos = platform::FileSeek(m_file->Descriptor(), 0, kCurrent);
    return pos < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(pos, 0xFFFFFFFFll));
}
