#pragma once
#include <string>

#include "engine/resources/Resource.h"
#include "engine/resources/XmlResource.h"

class cXmlNode;

// An XML resource held while a reader walks it.
class cProgressXml {
public:
    // Logs a warning when no resource has the name (the reader then sees a null root).
    explicit cProgressXml(const std::string& resourceName);
    // The document's root element, or null when the resource is missing.
    const cXmlNode* Root() const;

private:
    cResourcePtr<cXmlResource> m_resource;
};

// An attribute's text, or "" when the node or the attribute is missing.
std::string ProgressAttribute(const cXmlNode* node, const char* name);
// An attribute read as a C integer ("12abc" gives 12, no number gives 0).
int ProgressIntAttribute(const cXmlNode* node, const char* name);
