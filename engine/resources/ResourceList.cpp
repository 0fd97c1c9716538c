// Resource lists: XML files (extension "resource") whose "resource" elements
// describe resources by name and type instead of holding their bytes.
#include <memory>

#include "engine/core/FileStream.h"
#include "engine/core/Folders.h"
#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"
#include "engine/core/XmlDispatcher.h"
#include "engine/core/XmlDocument.h"

namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

} // namespace

void cResourceManager::CreateListDispatcher() {
    // Handlers are bound to this manager, so the dispatcher must exist before the first list is
    // read and go away with the manager.
    m_dispatcher = new cXmlDispatcher();
    m_dispatcher->AddHandler("resource", MakeDelegate(this, &cResourceManager::OnResourceElement));
}

void cResourceManager::DestroyListDispatcher() {
    delete m_dispatcher;
    m_dispatcher = nullptr;
}

std::shared_ptr<cXmlDocument> cResourceManager::ReadList(const std::string& path, bool warnIfBad) {
    // Held through the parse as well, so two threads asking for the same list in a reuse scope do
    // not both parse it. It is released on return; the shared pointer keeps the document valid for
    // the caller.
    cScopedLock lock(m_lock);
    if (m_listReuseScopes > 0) {
        // A kept document is returned without looking at the disk, so a change to the file is not
        // seen until the last scope ends.
        auto kept = m_parsedLists.find(path);
        if (kept != m_parsedLists.end())
            return kept->second;
    }
    cFileStream file(path, kOpenExisting, kAccessRead, kShareRead);
    if (!file.IsOpen())
        return nullptr;
    auto document = std::make_shared<cXmlDocument>();
    if (!document->Load(file)) {
        if (warnIfBad)
            LOG_WARN("resource list \"%s\" does not parse", path.c_str());
        return nullptr;
    }
    // Only a parsed document is kept; a list that failed to open or parse is tried afresh next
    // time.
    if (m_listReuseScopes > 0)
        m_parsedLists[path] = document;
    return document;
}

cResourceManager::cListReuseScope::cListReuseScope() {
    cResourceManager* manager = Instance();
    cScopedLock lock(manager->m_lock);
    ++manager->m_listReuseScopes;
}

cResourceManager::cListReuseScope::~cListReuseScope() {
    // A scope may outlive the manager, and its end must not create a new one.
    cResourceManager* manager = InstanceIfCreated();
    if (!manager)
        return;
    cScopedLock lock(manager->m_lock);
    // Scopes nest: with two alive, the first to end takes the count from 2 to 1 and keeps the
    // documents, and the second clears them.
    if (--manager->m_listReuseScopes == 0)
        manager->m_parsedLists.clear();
}

void cResourceManager::LoadResourceList(const std::string& fileName, std::vector<cResource*>& resources) {
    // The full path is fixed now because it goes into the source of each resource made, and their
    // first load reads the list again by it.
    m_listPath = IsAbsolute(fileName) ? fileName : GetCurrentDir() + "/" + fileName;
    const std::shared_ptr<cXmlDocument> document = ReadList(m_listPath, true);
    if (!document)
        return;
    m_currentList = &resources;
    m_dispatcher->Dispatch(*document);
    // A null list makes OnResourceElement ignore elements outside a listing. The target and path
    // are members, so one listing must end before another begins.
    m_currentList = nullptr;
}

void cResourceManager::OnResourceElement(const cXmlNode* element) {
    if (!m_currentList || !element)
        return;
    // An element without a name could never be found again by its first
    // load, nor by anyone else; an element without a type is "data".
    const cXmlNode* name = element->FindAttribute("name");
    if (!name) {
        LOG_WARN("resource list \"%s\": a \"resource\" element without a name is skipped", m_listPath.c_str());
        return;
    }
    std::string type;
    GetXmlAttribute(type, element, "type", "");
    if (cResource* resource = CreateResource(type, name->m_value, cResourceSource(m_listPath, true)))
        m_currentList->push_back(resource);
}

void cResourceManager::LoadFromResourceList(cResource& resource) {
    VisitResourceList(resource.GetSource().GetPath(), [&](const std::string& name, const cXmlNode& element) {
        // The answer true means go on. The search stops at the first match, so of two elements
        // with one name only the first is loaded.
        if (name != resource.GetName())
            return true;
        resource.LoadFromXml(element);
        return false;
    });
}

bool cResourceManager::VisitResourceList(
    const std::string& path, const std::function<bool(const std::string& name, const cXmlNode& element)>& visit) {
    std::shared_ptr<cXmlDocument> document;
    // With no manager, or one going away, the file is parsed here directly, without its lock or
    // kept documents.
    if (cResourceManager* manager = InstanceIfCreated(); manager && !IsBeingDestroyed()) {
        document = manager->ReadList(path, false);
    } else {
        auto parsed = std::make_shared<cXmlDocument>();
        cFileStream file(path, kOpenExisting, kAccessRead, kShareRead);
        if (file.IsOpen() && parsed->Load(file))
            document = std::move(parsed);
    }
    if (!document)
        return false;
    for (const cXmlNode* child = document->GetRoot().GetFirstChild(); child; child = child->GetNext()) {
        const cXmlNode* name = child->FindAttribute("name");
        // Only direct children of the root are visited, whatever their tag. Stopping early still
        // counts as success, since the result tells only whether the list could be read.
        if (name && !visit(name->m_value, *child))
            break;
    }
    return true;
}
