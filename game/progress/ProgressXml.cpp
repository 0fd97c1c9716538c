/*
 * Gives the progress readers XML access in which missing resources, nodes and attributes read as
 * empty values.
 */
#include "game/progress/ProgressXml.h"

#include "engine/core/Log.h"
#include "engine/core/XmlNode.h"

cProgressXml::cProgressXml(const std::string& resourceName) : m_resource(resourceName) {
    if (!m_resource)
        LOG_WARN("Game data \"%s\" is missing; it reads as empty", resourceName.c_str());
}

// The pointer leads into the document m_resource holds, so use it only while this object lives.
const cXmlNode* cProgressXml::Root() const { return m_resource ? &m_resource->GetDocument().GetRoot() : nullptr; }

std::string ProgressAttribute(const cXmlNode* node, const char* name) {
    std::string value;
    GetXmlAttribute(value, node, name, std::string());
    return value;
}

int ProgressIntAttribute(const cXmlNode* node, const char* name) {
    return cXmlNode::ParseInt(ProgressAttribute(node, name));
}
