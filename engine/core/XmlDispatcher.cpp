/*
 * Routes sibling XML nodes to delegates through a map keyed by exact element name.
 */
#include "engine/core/XmlDispatcher.h"

#include "engine/core/XmlDocument.h"

void cXmlDispatcher::AddHandler(const std::string& elementName, const cDelegatePtr& handler) {
    m_handlers[elementName] = handler;
}

void cXmlDispatcher::Dispatch(cXmlNode* first) const {
    // The next link is read after the handler returns, so a handler must not delete or relink its
    // own node.
    for (cXmlNode* node = first; node; node = node->GetNext()) {
        const auto it = m_handlers.find(node->m_name);
        if (it != m_handlers.end())
            InvokeDelegate(it->second, node);
    }
}

void cXmlDispatcher::Dispatch(cXmlDocument& document) const { Dispatch(document.GetRoot().GetFirstChild()); }
