#pragma once
#include <map>
#include <string>

#include "engine/core/Delegate.h"

class cXmlDocument;
class cXmlNode;

// Calls a handler per element name over a list of sibling elements. The
// handler's delegate receives the element as a cXmlNode*.
class cXmlDispatcher {
public:
    // Replaces a handler registered before under that name.
    void AddHandler(const std::string& elementName, const cDelegatePtr& handler);
    // Each node of the sibling list starting at first, in order; nodes without
    // a handler are skipped.
    void Dispatch(cXmlNode* first) const;
    // The root's children.
    void Dispatch(cXmlDocument& document) const;

private:
    std::map<std::string, cDelegatePtr> m_handlers;
};
