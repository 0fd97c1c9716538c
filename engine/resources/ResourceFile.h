#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/resources/PackFormat.h"
#include "engine/core/Folders.h"
#include "engine/core/SharedPtr.h"

class cResource;
class cStream;

// What the resource manager opens under one path: a pack file, or a folder
// tree of loose resource files and resource lists. It creates and registers
// the resources, owns them to the end, and can write them all out as a pack.
class cResourceFile {
public:
    // Reads the pack or folder at once.
    explicit cResourceFile(const std::string& path);
    // An empty resource file, for a pack read from a stream of its own.
    cResourceFile() = default;
    // Unregisters and deletes every resource, then closes the pack.
    virtual ~cResourceFile();
    cResourceFile(const cResourceFile&) = delete;
    cResourceFile& operator=(const cResourceFile&) = delete;

    // A file named path is read as a pack; otherwise a folder named path is
    // scanned; otherwise a pack written as path + kPackFileSuffix is read.
    void Load(const std::string& path);
    // Scans the folder below the given one (the current directory for ""),
    // its sub-folders first; ".svn" folders are skipped.
    void ScanFolder(const std::string& subFolder);
    // Reads a pack from the stream (kept open for the entries); name is for
    // the log. Every count, offset and size is checked against the stream
    // before any resource is made: a bad pack gives no resources and false.
    bool ReadPack(const cSharedPtr<cStream>& pack, const std::string& name);
    void AddResource(cResource* resource);
    bool HasResources() const { return !m_resources.empty(); }
    const std::vector<cResource*>& GetResources() const { return m_resources; }

    // Writes every resource as a pack; mode as for cArchiver::Compress. False
    // when the stream does not take the bytes.
    bool SavePack(cStream& stream, int mode);

    // The name a pack of the resource file "name" is written under, so that
    // it is found under that name once the folder itself has moved away
    // (a file and a folder cannot share one name here).
    static constexpr const char* kPackFileSuffix = ::kPackFileSuffix;

private:
    // Folders scanned so far, by device and inode: links are followed, and
    // one back to a parent must not make the scan endless.
    using cVisitedFolders = std::set<std::pair<uint64_t, uint64_t>>;

    bool ReadPackFile(const std::string& fileName);
    void ScanFolderAt(const std::string& folder);
    void ScanFolderAt(const std::string& folder, cVisitedFolders& visited);

    std::vector<cResource*> m_resources;
    cSharedPtr<cStream> m_pack;
};
