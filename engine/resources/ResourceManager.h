#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lock.h"
#include "engine/core/SharedPtr.h"
#include "engine/core/Singleton.h"

class cResource;
class cResourceFile;
class cResourceSource;
class cXmlNode;
class cXmlDispatcher;
class cXmlDocument;

// Turns files on disk into resources: keeps the factories of the resource
// types and the extensions that map to them, opens resource files (packs and
// folders), reads resource lists, writes packs, and owns the lock under
// which resources load and unload.
//
// Threads: the maps of types, extensions and files are written on the main
// thread at start-up and read without the lock afterwards. The lock
// (re-entrant) is held by every first load and every release, by every read
// of a pack entry (the entries share the pack file's position), by the
// script function "using" for as long as the used script runs, and by the
// loading thread while it looks resources up. In the lock order it comes
// after the scene lock and before the sound locks and the log's: code that
// holds a sound lock never takes it, so the sound thread never waits for it.
class cResourceManager : public Singletone<cResourceManager> {
    friend class Singletone<cResourceManager>;

public:
    using Factory = std::function<cResource*(const std::string& name, const cResourceSource& source)>;

    ~cResourceManager() override;

    void Lock() { m_lock.Enter(); }
    void Unlock() { m_lock.Leave(); }
    cCriticalSection& GetLock() { return m_lock; }

    // A second registration of a type or an extension replaces the first.
    // The extensions given (lower case) map to the type.
    bool RegisterType(const std::string& typeName, const Factory& factory,
                      std::initializer_list<const char*> extensions = {});
    // A type made with cResourceType: its factory under T::kTypeName.
    template <class T>
    bool RegisterType(std::initializer_list<const char*> extensions = {}) {
        return RegisterType(T::kTypeName, &T::Create, extensions);
    }
    bool RegisterExtension(const std::string& extension, const std::string& typeName);
    // The type of a lower-case extension, or "" when none is registered.
    std::string GetTypeByExtension(const std::string& extension) const;
    // The registered factory's resource, or a "data" resource when the type
    // has none. The resource is not registered here.
    cResource* CreateResource(const std::string& typeName, const std::string& name, const cResourceSource& source);
    cResource* CreateResourceByExtension(const std::string& extension, const std::string& name,
                                         const cResourceSource& source);

    // Opens the pack or folder under path once; false when it holds no resource.
    bool AddResourceFile(const std::string& path);
    // The resource file opened under path, or null.
    const cResourceFile* GetResourceFile(const std::string& path) const {
        auto it = m_files.find(path);
        return it == m_files.end() ? nullptr : it->second;
    }
    // Reads the resource list (relative to the current directory, or an
    // absolute path) and appends the resources it describes, unregistered
    // and unloaded.
    void LoadResourceList(const std::string& fileName, std::vector<cResource*>& resources);
    // The dispatcher's handler of "resource" elements while a list is read.
    void OnResourceElement(const cXmlNode* element);
    // The first load of a resource a list describes: the list's element that
    // carries the resource's name is handed to its LoadFromXml.
    void LoadFromResourceList(cResource& resource);
    // Reads the resource list at path once and hands every element of it
    // that has a "name" to visit, with that name, until visit answers false.
    // False when the file does not open or parse.
    static bool VisitResourceList(const std::string& path,
                                  const std::function<bool(const std::string& name, const cXmlNode& element)>& visit);

    // While one is alive, each resource list is read and parsed once: the
    // reads that follow (the first loads of what a list describes, a font's
    // pages looked up ahead) take the parsed document instead of the file.
    // For a burst of loads such as the start-up's, where one list of many
    // glyphs is read for its listing, again for each font and for the fonts'
    // pages; the documents go with the last scope, so the memory they take
    // does not stay.
    class cListReuseScope {
    public:
        cListReuseScope();
        ~cListReuseScope();
        cListReuseScope(const cListReuseScope&) = delete;
        cListReuseScope& operator=(const cListReuseScope&) = delete;
    };

    // Writes the resource file opened under path as a pack named outputFileName
    // (through a temporary file renamed over it, so a failed write keeps the
    // old pack). A path never opened creates the output file when missing and
    // writes nothing. Mode as for cArchiver::Compress.
    bool SavePack(const std::string& path, const std::string& outputFileName, int mode);

    // Gives one reference back: the count after it, or -1 without effect for
    // a null resource or once the manager has begun to go away.
    static int ReleaseResource(cResource* resource);
    static bool IsAlive();
    static bool IsBeingDestroyed();

private:
    cResourceManager();
    void CreateListDispatcher();
    void DestroyListDispatcher();
    // The list's document, parsed now or kept from an earlier read while a
    // reuse scope is alive; null when the file does not open or parse.
    std::shared_ptr<cXmlDocument> ReadList(const std::string& path, bool warnIfBad);

    cCriticalSection m_lock;
    std::map<std::string, cResourceFile*> m_files;
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::string> m_extensions;
    cXmlDispatcher* m_dispatcher = nullptr;
    std::vector<cResource*>* m_currentList = nullptr;
    std::string m_listPath;
    int m_listReuseScopes = 0;
    std::map<std::string, std::shared_ptr<cXmlDocument>> m_parsedLists;
};
