#pragma once
#include <string>

#include "engine/core/SharedPtr.h"
#include "engine/core/Stream.h"

// Open parameters of a file stream: creation, access bits and share bits.
// Common combinations: read a file (kOpenExisting, kAccessRead, kShareRead);
// write one from scratch (kCreateAlways, kAccessRead | kAccessWrite, kShareRead);
// append or rewrite in place (kOpenAlways, kAccessRead | kAccessWrite, kShareRead).
enum eFileCreation { kCreateAlways = 0, kCreateNew = 1, kOpenAlways = 2, kOpenExisting = 3 };
// kAccessAppend (with kAccessWrite): every write lands at the file's end, also
// after other openers of the file have written there. kAccessNoFollow: a
// symbolic link at the path is not followed (the open fails), so a file made
// here cannot land somewhere the link points.
enum eFileAccess { kAccessExecute = 1, kAccessRead = 2, kAccessWrite = 4, kAccessAppend = 8, kAccessNoFollow = 16 };
enum eFileShare { kShareDelete = 1, kShareRead = 2, kShareWrite = 4 };

// One open system file; closes it when the last stream holding it goes.
class cFileHandle {
public:
    cFileHandle(const std::string& path, int creation, int access);
    ~cFileHandle();
    cFileHandle(const cFileHandle&) = delete;
    cFileHandle& operator=(const cFileHandle&) = delete;

    bool IsValid() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // Set when a read meets the end; cleared by every seek, write and resize.
    bool m_eof = false;

private:
    int m_fd;
};

// A stream over a file. The stream exists even when the file did not open:
// then it is at its end, answers 0 to size, read, write and seek, and false
// to SetSize. Callers test IsOpen before they rely on it.
class cFileStream : public cStream {
public:
    explicit cFileStream(const std::string& path, int creation = kOpenExisting, int access = kAccessRead,
                         int share = kShareRead);
    cFileStream(const cFileStream&) = delete;
    cFileStream& operator=(const cFileStream&) = delete;

    bool IsOpen() const { return static_cast<bool>(m_file); }
    const std::string& GetPath() const { return m_path; }
    // Pushes written bytes to the disk; false when that fails or no file is open.
    bool Flush();

    bool IsEof() override;
    uint32_t GetSize() override;
    // The size as the system has it, not cut to 32 bits; 0 without a file.
    int64_t GetFullSize();
    bool SetSize(uint32_t size) override;
    // Answers the bytes delivered, also when a failure (logged) stopped the
    // read part-way.
    uint32_t Read(void* buffer, uint32_t count) override;
    // Reads without moving the position: one system call per piece, and safe
    // for readers on several threads sharing the file.
    uint32_t ReadAt(uint32_t offset, void* buffer, uint32_t count) override;
    uint32_t Write(const void* buffer, uint32_t count) override;
    // Not clamped: a file stream may be positioned beyond its end.
    uint32_t Seek(int32_t offset, int origin) override;
    uint32_t GetPosition() override;

private:
    std::string m_path;
    cSharedPtr<cFileHandle> m_file;
};
