/*
 * Maps extensions to types and types to factories, opens resource files under their paths, and
 * saves them as packs. A file found by extension goes through GetTypeByExtension to
 * CreateResource, which falls back to a data resource. Two flags outside the object record its
 * lifetime, so static calls can ask about it when no manager exists; ReleaseResource relies on
 * them during teardown.
 */
#include "engine/resources/ResourceManager.h"

#include <atomic>

#include "engine/resources/DataResource.h"
#include "engine/core/FileStream.h"
#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceFile.h"
#include "platform/system/SystemFile.h"
#include "engine/resources/XmlResource.h"

namespace {

std::atomic<bool> g_alive{false};
std::atomic<bool> g_beingDestroyed{false};

} // namespace

cResourceManager::cResourceManager() {
    // Cleared for the case that an earlier manager has been destroyed, as its destructor leaves
    // the flag set. g_alive is set last, once the types and the dispatcher are ready.
    g_beingDestroyed.store(false);
    RegisterType<cXmlResource>({"xml"});
    CreateListDispatcher();
    g_alive.store(true);
}

cResourceManager::~cResourceManager() {
    // Must come before the deletes: destroying a resource may release others, which may be gone
    // already, and the flag turns those releases into no-ops.
    g_beingDestroyed.store(true);
    for (auto& [path, file] : m_files)
        delete file;
    m_files.clear();
    DestroyListDispatcher();
    g_alive.store(false);
}

bool cResourceManager::IsAlive() { return g_alive.load(); }

bool cResourceManager::IsBeingDestroyed() { return g_beingDestroyed.load(); }

int cResourceManager::ReleaseResource(cResource* resource) {
    // While the manager goes away every resource is deleted whatever its
    // count, so releases from resources being deleted must not touch others.
    if (!resource || !g_alive.load() || g_beingDestroyed.load())
        return -1;
    return resource->DecRef();
}

bool cResourceManager::RegisterType(const std::string& typeName, const Factory& factory,
                                    std::initializer_list<const char*> extensions) {
    m_factories[typeName] = factory;
    for (const char* extension : extensions)
        RegisterExtension(extension, typeName);
    return true;
}

bool cResourceManager::RegisterExtension(const std::string& extension, const std::string& typeName) {
    m_extensions[extension] = typeName;
    return true;
}

std::string cResourceManager::GetTypeByExtension(const std::string& extension) const {
    auto it = m_extensions.find(extension);
    return it == m_extensions.end() ? std::string() : it->second;
}

cResource* cResourceManager::CreateResource(const std::string& typeName, const std::string& name,
                                            const cResourceSource& source) {
    auto it = m_factories.find(typeName);
    // A type registered with an empty factory is treated like an unknown one, since calling an
    // empty std::function throws.
    if (it != m_factories.end() && it->second)
        return it->second(name, source);
    return cDataResource::Create(name, source);
}

cResource* cResourceManager::CreateResourceByExtension(const std::string& extension, const std::string& name,
                                                       const cResourceSource& source) {
    return CreateResource(GetTypeByExtension(extension), name, source);
}

bool cResourceManager::AddResourceFile(const std::string& path) {
    LOG_MSG("cResourceManager m_files.size() = %i, %s", static_cast<int>(m_files.size()), path.c_str());
    // Paths are compared as written, so "data" and "data/" count as two files.
    if (m_files.count(path))
        return true;
    // The constructor already reads the path and registers the resources; deleting the object
    // below is what undoes it. A path that gave nothing is not remembered, so a later call tries
    // it again.
    cResourceFile* file = new cResourceFile(path);
    if (!file->HasResources()) {
        delete file;
        return false;
    }
    m_files[path] = file;
    LOG_MSG("Resource file \"%s\": %u resources", path.c_str(), static_cast<unsigned>(file->GetResources().size()));
    return true;
}

bool cResourceManager::SavePack(const std::string& path, const std::string& outputFileName, int mode) {
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        cFileStream touch(outputFileName, kOpenAlways, kAccessRead | kAccessWrite, kShareRead);
        return false;
    }

    std::string tempPath;
    int error = 0;
    // In the same folder as the output, so that the rename stays within one file system and can
    // replace the old file in one step.
    const int fd = platform::CreateTempFileBeside(outputFileName, tempPath, error);
    if (fd == platform::kNoFile) {
        LOG_ERR("cResourceManager::SavePack: cannot create a file beside \"%s\" (error %d)", outputFileName.c_str(),
                error);
        return false;
    }
    platform::FileClose(fd);

    bool written = false;
    {
        // The inner block closes the stream before the rename. The tests run in order, so Flush is
        // reached only after a complete save, and its failure also counts as a failed write.
        cFileStream out(tempPath, kOpenExisting, kAccessRead | kAccessWrite, kShareRead);
        written = out.IsOpen() && it->second->SavePack(out, mode) && out.Flush();
    }
    if (!written || !platform::RenameFile(tempPath, outputFileName)) {
        LOG_ERR("cResourceManager::SavePack: writing \"%s\" failed; the old file is kept", outputFileName.c_str());
        platform::RemoveFileAt(tempPath);
        return false;
    }
    // The rename changes the folder, not the file, so the folder is synced for the new name to
    // last through a crash.
    platform::SyncFolderOf(outputFileName);
    return true;
}
