/*
 * Turns a node tree into one line of text by recursion, so that tests can compare whole trees as
 * strings. Parts that are empty leave no brackets behind. Nothing is escaped, so brackets inside
 * names or values look like structure.
 */
#pragma once
#include <string>

#include "engine/core/XmlNode.h"

// A compact text of a tree for comparisons: name[attr=value,...]{text}(children,...).
inline std::string DumpXml(const cXmlNode& node) {
    std::string out = node.m_name;
    if (node.GetFirstAttribute()) {
        out += '[';
        for (const cXmlNode* a = node.GetFirstAttribute(); a; a = a->GetNext()) {
            out += a->m_name + "=" + a->m_value;
            if (a->GetNext())
                out += ',';
        }
        out += ']';
    }
    if (!node.m_value.empty())
        out += "{" + node.m_value + "}";
    if (node.GetFirstChild()) {
        out += '(';
        for (const cXmlNode* c = node.GetFirstChild(); c; c = c->GetNext()) {
            out += DumpXml(*c);
            if (c->GetNext())
                out += ',';
        }
        out += ')';
    }
    return out;
}
