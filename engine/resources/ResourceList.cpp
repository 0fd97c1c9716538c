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
    m_dispatcher = new cXmlDispatcher();
    m_dispatcher->AddHandler("resource", MakeDelegate(this, &cResourceManager::OnResourceElement));
}

void cResourceManager::DestroyListDispatcher() {
    delete m_dispatcher;
    m_dispatcher = nullptr;
}

void cResourceManager::LoadResourceList(const std::string& fileName, std::vector<cResource*>& resources) {
    m_listPath = IsAbsolute(fileName) ? fileName : GetCurrentDir() + "/" + fileName;
    cFileStream file(m_listPath, kOpenExisting, kAccessRead, kShareRead);
    if (!file.IsOpen())
        return;
    cXmlDocument document;
    if (!document.Load(file)) {
        LOG_WARN("resource list \"%s\" does not parse", m_listPath.c_str());
        return;
    }
    m_currentList = &resources;
    m_dispatcher->Dispatch(document);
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
        if (name != resource.GetName())
            return true;
        resource.LoadFromXml(element);
        return false;
    });
}

bool cResourceManager::VisitResourceList(
    const std::string& path, const std::function<bool(const std::string& name, const cXmlNode& element)>& visit) {
    cFileStream file(path, kOpenExisting, kAccessRead, kShareRead);
    if (!file.IsOpen())
        return false;
    cXmlDocument document;
    if (!document.Load(file))
        return false;
    for (const cXmlNode* child = document.GetRoot().GetFirstChild(); child; child = child->GetNext()) {
        const cXmlNode* name = child->FindAttribute("name");
        if (name && !visit(name->m_value, *child))
            break;
    }
    return true;
}
