/*
 * Fills a resource file from a pack or a folder tree, and writes its resources back out as a pack.
 * Load picks the source. ReadPack checks the header tables and the directory before it makes
 * resources over windows into the shared pack stream, while ScanFolderAt walks folders and has the
 * manager make resources by extension. Both paths end in AddResource, and the order of adding
 * matters because a later resource replaces an earlier one of the same name. SavePack writes the
 * layout ReadPack expects, so the two must change together.
 */
#include "engine/resources/ResourceFile.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/resources/Archiver.h"
#include "engine/core/BinaryStream.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryStream.h"
#include "engine/resources/PackStream.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/core/StringUtils.h"
#include "platform/system/SystemFile.h"

namespace {

bool IsPlainFile(const std::string& path) { return platform::PathExists(path) && !platform::IsDirectory(path); }

// An empty folder gives the bare name, and a trailing separator is not doubled: "data" and "data/"
// joined with "a.xml" both give "data/a.xml".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

// A folder given relative to the current directory, or an absolute one as it is.
std::string InCurrentDir(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\'))
        return path;
    return JoinPath(GetCurrentDir(), path);
}

// Listing order decides which of two equal names wins, so it must not depend
// on the disk: by lower-cased name, ties by the exact bytes.
bool ListingOrder(const std::string& a, const std::string& b) {
    // "A.xml" and "a.xml" are equal once lowered, so the bytes decide: 'A' is 65 and 'a' is 97,
    // which puts "A.xml" first and lets "a.xml", added later, win. Identical names compare false
    // both ways, as std::sort requires.
    const std::string la = ToLower(a), lb = ToLower(b);
    return la != lb ? la < lb : a < b;
}

// Whether the entry claims to decode to more than any entry may; says so,
// naming the pack and the entry.
bool ClaimsTooMuch(const std::string& packName, const std::string& entryName, cStream& stored,
                   const std::string& method) {
    uint64_t claimed = 0;
    if (!cArchiver::Instance()->ClaimsTooMuch(stored, method, claimed))
        return false;
    LOG_ERR("cResourceFile::Load: pack \"%s\": entry \"%s\" refused: it claims %llu bytes decoded, more than the "
            "%llu MB an entry may hold",
            packName.c_str(), entryName.c_str(), static_cast<unsigned long long>(claimed),
            static_cast<unsigned long long>(kMaxDecodedEntryBytes >> 20));
    return true;
}

} // namespace

cResourceFile::cResourceFile(const std::string& path) { Load(path); }

cResourceFile::~cResourceFile() {
    // Two passes, so that none of this file's resources is still registered when the first of them
    // is deleted. m_pack is a member and is released only after this body, so the pack's stream
    // outlasts the deletes.
    for (cResource* resource : m_resources)
        resource->Unregister();
    for (cResource* resource : m_resources)
        delete resource;
    m_resources.clear();
}

// The result of ReadPackFile is dropped here: a refused pack shows only in the log and in
// HasResources staying false, which is what AddResourceFile tests.
void cResourceFile::Load(const std::string& path) {
    if (IsPlainFile(path)) {
        LOG_MSG("bFiles not empty");
        ReadPackFile(path);
        return;
    }
    if (platform::IsDirectory(path)) {
        ScanFolderAt(InCurrentDir(path));
        LOG_MSG("bFiles empty");
        return;
    }
    const std::string packed = path + kPackFileSuffix;
    if (IsPlainFile(packed)) {
        LOG_MSG("bFiles not empty");
        ReadPackFile(packed);
        return;
    }
    LOG_MSG("bFiles empty");
}

bool cResourceFile::ReadPackFile(const std::string& fileName) {
    cFileStream* file = new cFileStream(fileName, kOpenExisting, kAccessRead, kShareRead);
    // pack owns the stream from here on; the raw pointer is kept only because IsOpen is asked of
    // the file stream, not of cStream.
    cSharedPtr<cStream> pack(file);
    if (!file->IsOpen()) {
        LOG_ERR("cResourceFile::Load: Failed to create cStream");
        return false;
    }
    return ReadPack(pack, fileName);
}

bool cResourceFile::ReadPack(const cSharedPtr<cStream>& pack, const std::string& fileName) {
    // The stream may come in at any position, and entry offsets count from its start.
    pack->Seek(0, cStream::kBegin);
    const uint32_t fileSize = pack->GetSize();
    char magic[4] = {};
    auto refuse = [&](const char* why) {
        LOG_ERR("cResourceFile::Load: pack \"%s\" refused: %s", fileName.c_str(), why);
        return false;
    };
    if (pack->Read(magic, 4) != 4 || !IsPackMagic(magic)) {
        LOG_ERR("cResourceFile::Load MAKE_ID dont match");
        return refuse("it does not begin with a pack's mark");
    }

    std::string headerMethod;
    if (!StreamReadString(*pack, headerMethod))
        return refuse("header method name runs past the end of the file");
    uint32_t headerSize = 0;
    // The size is compared with what is left of the file before any memory is asked for, so a
    // damaged size cannot cause an allocation larger than the pack itself.
    if (!StreamReadUInt(*pack, headerSize) || headerSize > pack->GetRemaining())
        return refuse("header block runs past the end of the file");
    cMemoryStream stored;
    if (headerSize && (!stored.SetSize(headerSize) || pack->Read(stored.GetData(), headerSize) != headerSize))
        return refuse("header block cannot be read");
    cMemoryStream header;
    if (!cArchiver::Instance()->Decompress(stored, header, headerMethod))
        return refuse("header block does not decode");
    cPackTables tables;
    // The tables have no labels; only their order tells them apart, and SavePack writes archivers,
    // types and names in the same order.
    if (!StreamReadStringVector(header, tables.archivers) || !StreamReadStringVector(header, tables.types) ||
        !StreamReadStringVector(header, tables.names))
        return refuse("header tables are damaged");

    uint32_t count = 0;
    if (!StreamReadCount(*pack, count, kPackEntryBytes))
        return refuse("directory runs past the end of the file");
    std::vector<uint8_t> directory(static_cast<size_t>(count) * kPackEntryBytes);
    // An empty directory is valid: with a count of 0 nothing is read and the pack yields no
    // resources.
    if (count && pack->Read(directory.data(), static_cast<uint32_t>(directory.size())) != directory.size())
        return refuse("directory cannot be read");
    std::vector<cPackEntry> entries;
    DecodePackEntries(directory.data(), count, entries);
    // Entry data can begin only after the directory, so this position goes into the check of each
    // entry along with the file size.
    const uint32_t dataBegin = pack->GetPosition();
    // The whole directory is checked before the first resource is made. The loop further down
    // indexes the tables with the entries' numbers without testing them again, so it depends on
    // this one.
    for (uint32_t i = 0; i < count; ++i) {
        if (const char* why = CheckPackEntry(entries[i], tables, dataBegin, fileSize)) {
            LOG_ERR("cResourceFile::Load: pack \"%s\" refused: entry %u: %s", fileName.c_str(), i, why);
            return false;
        }
    }

    // Set only once nothing can refuse the pack any more, so a refused one leaves this object as
    // it was.
    m_pack = pack;
    cResourceManager* manager = cResourceManager::Instance();
    for (const cPackEntry& entry : entries) {
        // The window covers just this entry's bytes; nothing is decoded here apart from the size
        // claim looked at below.
        cSharedPtr<cStream> window(new cPackStream(pack, entry.offset, entry.size));
        const std::string& method = tables.archivers[entry.archiverIndex];
        // Only such an entry is refused: the others decode to what they say.
        if (ClaimsTooMuch(fileName, tables.names[entry.nameIndex], *window, method))
            continue;
        cResourceSource source(window, method, fileName);
        if (cResource* resource =
                manager->CreateResource(tables.types[entry.typeIndex], tables.names[entry.nameIndex], source))
            AddResource(resource);
    }
    // True means the pack was sound, not that each entry became a resource: entries may have been
    // skipped above.
    return true;
}

void cResourceFile::ScanFolder(const std::string& subFolder) {
    if (subFolder == ".svn")
        return;
    ScanFolderAt(subFolder.empty() ? GetCurrentDir() : InCurrentDir(subFolder));
}

void cResourceFile::ScanFolderAt(const std::string& folder) {
    cVisitedFolders visited;
    // Each top-level scan starts with an empty set, so a folder scanned by an earlier call is
    // scanned again.
    ScanFolderAt(folder, visited);
}

void cResourceFile::ScanFolderAt(const std::string& folder, cVisitedFolders& visited) {
    platform::sFileInfo info;
    if (!platform::GetFileInfo(folder, info))
        return;
    // Folders stay in the set after their scan ends, so a folder reached through two different
    // links is also scanned only once, not just one that links back to a parent.
    if (!visited.insert({info.device, info.inode}).second) {
        LOG_WARN("Folder \"%s\" was scanned already (a link leads back to it); skipped", folder.c_str());
        return;
    }
    cFileSearch listing(JoinPath(folder, "*.*"));
    std::vector<std::string> folders = listing.m_folders;
    std::vector<std::string> files;
    for (const cPathInfo& file : listing.m_files)
        files.push_back(file.m_name);
    std::sort(folders.begin(), folders.end(), ListingOrder);
    std::sort(files.begin(), files.end(), ListingOrder);

    // Sub-folders first, so a file of this folder replaces a same-named one below.
    for (const std::string& name : folders) {
        if (name == ".svn")
            continue;
        ScanFolderAt(JoinPath(folder, name), visited);
    }

    cResourceManager* manager = cResourceManager::Instance();
    for (const std::string& name : files) {
        const cPathInfo info(name);
        const std::string path = JoinPath(folder, name);
        if (info.m_extension == "resource") {
            std::vector<cResource*> listed;
            manager->LoadResourceList(path, listed);
            // A list that yields nothing, because it did not parse or names no resource, falls
            // through and is added below as an ordinary file.
            if (!listed.empty()) {
                for (cResource* resource : listed)
                    AddResource(resource);
                continue;
            }
        }
        cResourceSource source(path, false);
        // The resource's name is the base name alone, in lower case and without its folder, so
        // "ui/Hero.xml" and "old/hero.xml" both become "hero" and the one added later wins. The
        // path keeps its case for opening the file.
        if (cResource* resource = manager->CreateResourceByExtension(info.m_extension, ToLower(info.m_baseName), source))
            AddResource(resource);
    }
}

// Takes ownership: the destructor unregisters and deletes what is added here, so a resource must
// be added once and not deleted elsewhere.
void cResourceFile::AddResource(cResource* resource) {
    m_resources.push_back(resource);
    resource->Register();
}

namespace {

// A name table in order of first appearance, with a hash index so packs of
// many resources are built in linear time.
class cNameTable {
public:
    // Works on the caller's vector, which must outlive this object and must not be changed past
    // it, or the index no longer matches. Names already in the table keep their positions.
    explicit cNameTable(std::vector<std::string>& table) : m_table(table) {
        for (size_t i = 0; i < table.size(); ++i)
            m_index.emplace(table[i], static_cast<uint32_t>(i));
    }
    uint32_t IndexOf(const std::string& name) {
        // The size before the push is the new name's index. With two names in the table a third
        // gets 2 and is appended; asked for again, it is found and 2 is returned without a push.
        auto [it, added] = m_index.emplace(name, static_cast<uint32_t>(m_table.size()));
        if (added)
            m_table.push_back(name);
        return it->second;
    }

private:
    std::vector<std::string>& m_table;
    std::unordered_map<std::string, uint32_t> m_index;
};

} // namespace

// Writes the directory twice, because offsets and sizes are known only after the entries are
// compressed: first to reserve its room, then over the same bytes with the final values.
bool cResourceFile::SavePack(cStream& stream, int mode) {
    stream.SetSize(0);
    stream.Seek(0, cStream::kBegin);

    cArchiver* archiver = cArchiver::Instance();
    cPackTables tables;
    // The header goes out before any entry is compressed, so the method names must be in the table
    // beforehand; one added later would not reach the file.
    archiver->GetMethodNames(tables.archivers);
    cNameTable archivers(tables.archivers), types(tables.types), names(tables.names);
    std::vector<cPackEntry> entries(m_resources.size());
    for (size_t i = 0; i < m_resources.size(); ++i) {
        entries[i].typeIndex = types.IndexOf(m_resources[i]->GetTypeName());
        entries[i].nameIndex = names.IndexOf(m_resources[i]->GetName());
    }

    bool ok = stream.Write(kPackMagic, 4) == 4;
    cMemoryStream header;
    StreamWriteStringVector(header, tables.archivers);
    StreamWriteStringVector(header, tables.types);
    StreamWriteStringVector(header, tables.names);
    cMemoryStream headerBlock;
    std::string headerMethod;
    // Without compression the tables themselves become the header block, and the method name stays
    // empty.
    if (mode == cArchiver::kModeStore)
        headerBlock.Swap(header);
    else
        archiver->Compress(header, headerBlock, cArchiver::kModeDefault, headerMethod);
    ok = ok && StreamWriteString(stream, headerMethod) && StreamWriteUInt(stream, headerBlock.GetSize());
    ok = ok && stream.Write(headerBlock.GetData(), headerBlock.GetSize()) == headerBlock.GetSize();

    const uint32_t directoryAt = stream.GetPosition();
    std::vector<uint8_t> directory;
    EncodePackEntries(entries, directory);
    ok = ok && StreamWriteUInt(stream, static_cast<uint32_t>(entries.size()));
    ok = ok && stream.Write(directory.data(), static_cast<uint32_t>(directory.size())) == directory.size();

    cMemoryStream saved, packed;
    for (size_t i = 0; ok && i < m_resources.size(); ++i) {
        cResource* resource = m_resources[i];
        saved.Clear();
        packed.Clear();
        // Such a resource is held by a reference while it is saved, and the reference is given
        // back at once, so that saving a large set does not keep all of it held.
        if (resource->GetSource().IsDescribedInXml() || !resource->CanSaveUnloaded()) {
            resource->AddRef();
            resource->Save(saved);
            resource->Release();
        } else {
            resource->Save(saved);
        }
        std::string method;
        archiver->Compress(saved, packed, resource->CanCompress() ? mode : cArchiver::kModeStore, method);
        const uint64_t offset = stream.GetPosition();
        // The sum is made in 64 bits so it cannot wrap. The limit is 4294967291, which leaves 4
        // bytes for the checksum at the end: a 291-byte entry at offset 4294967000 just fits, one
        // of 292 bytes does not.
        if (offset + packed.GetSize() > std::numeric_limits<uint32_t>::max() - 4u) {
            LOG_ERR("cResourceFile::SavePack: the pack grows past 4 GB at \"%s\"", resource->GetName().c_str());
            return false;
        }
        entries[i].offset = static_cast<uint32_t>(offset);
        entries[i].size = packed.GetSize();
        entries[i].archiverIndex = archivers.IndexOf(method);
        ok = stream.Write(packed.GetData(), packed.GetSize()) == packed.GetSize();
    }
    if (!ok)
        return false;

    directory.clear();
    EncodePackEntries(entries, directory);
    // Skips the 4-byte count, which is already right: with the count at 100 the entries start at
    // 104. Their number has not changed, so the new bytes cover the old exactly.
    stream.Seek(static_cast<int32_t>(directoryAt + 4), cStream::kBegin);
    ok = stream.Write(directory.data(), static_cast<uint32_t>(directory.size())) == directory.size();
    // The rewrite left the position inside the pack, and the checksum belongs after the last
    // entry.
    stream.Seek(0, cStream::kEnd);
    return ok && AppendStreamAdler32(stream);
}
