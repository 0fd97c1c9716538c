/*
 * Turns an XML tree of analytics events into two maps: event descriptions by id, and tokens that
 * lead to an event id and a value index. ReadEventTable walks events and parameters, while
 * ReadParam enters the tokens as it meets the values. Entries already in the maps win, so when
 * several documents fill the same tables, their order matters.
 */
#include "framework/reporting/EventTables.h"

#include "engine/core/StringUtils.h"
#include "engine/core/XmlNode.h"

namespace {

std::string AttributeText(const cXmlNode& node, const char* name) {
    const cXmlNode* attribute = node.FindAttribute(name);
    return attribute ? attribute->m_value : std::string();
}

int AttributeInt(const cXmlNode& node, const char* name, int fallback) {
    const cXmlNode* attribute = node.FindAttribute(name);
    return attribute ? cXmlNode::ParseInt(attribute->m_value) : fallback;
}

bool AttributeBool(const cXmlNode& node, const char* name) {
    bool value = false;
    return ParseBool(AttributeText(node, name), value);
}

sParamDescription ReadParam(const cXmlNode& node, int eventId, sEventTables& tables) {
    sParamDescription param;
    param.name = AttributeText(node, "name");
    const cXmlNode* type = node.FindAttribute("value_type");
    param.type = type ? ParamValueTypeFromName(type->m_value) : eParamValueType::kListed;
    param.optional = AttributeBool(node, "optional");
    for (const cXmlNode* value = node.GetFirstChild(); value; value = value->GetNext()) {
        const int token = AttributeInt(*value, "id", sEventTables::kTokenWithoutId);
        // The size before the push is this value's index: for values 5, 10 and 15 the tokens get
        // 0, 1 and 2. The value is stored even when its token is already taken, which keeps later
        // indexes right.
        tables.tokens.try_emplace(token, sTokenTarget{eventId, static_cast<int>(param.values.size())});
        param.values.push_back(AttributeText(*value, "val"));
    }
    return param;
}

} // namespace

eParamValueType ParamValueTypeFromName(const std::string& name) {
    if (name == "generic")
        return eParamValueType::kGeneric;
    if (name == "timed_single")
        return eParamValueType::kTimedSingle;
    if (name == "timed_sequence")
        return eParamValueType::kTimedSequence;
    return eParamValueType::kListed;
}

void ReadEventTable(const cXmlNode& top, sEventTables& tables) {
    for (const cXmlNode* node = top.GetFirstChild(); node; node = node->GetNext()) {
        const int id = AttributeInt(*node, "id", 0);
        sEventDescription event;
        event.name = AttributeText(*node, "name");
        event.timed = AttributeBool(*node, "timed");
        for (const cXmlNode* child = node->GetFirstChild(); child; child = child->GetNext()) {
            sParamDescription param = ReadParam(*child, id, tables);
            if (!param.name.empty())
                event.params.push_back(std::move(param));
        }
        // Tokens were entered while the parameters were read, so one may name an event id that has
        // no entry here.
        if (!event.name.empty())
            tables.events.try_emplace(id, std::move(event));
    }
}
