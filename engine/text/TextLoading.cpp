/*
 * Merges phrases from an XML tree into a three-level table. LoadTextSets finds the top element,
 * picks the sets and hands each one to LoadTextGroups, which walks two levels of "group" elements
 * and leaves everything deeper to LoadPhrases. Later assignments overwrite earlier ones, so the
 * order of loading decides which text survives when several sets hold the same phrase.
 */
#include "engine/text/TextLoading.h"

#include <map>
#include <vector>

#include "engine/core/XmlNode.h"

namespace {

// The document's top element of that name: the root itself, or else its
// first child of that name.
const cXmlNode* FindTopElement(const cXmlNode& root, const std::string& name) {
    if (root.m_name == name)
        return &root;
    for (const cXmlNode* child = root.GetFirstChild(); child; child = child->GetNext())
        if (child->m_name == name)
            return child;
    return nullptr;
}

// Empty pieces are dropped: "a, b,,c" gives a, b and c.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> names;
    std::string current;
    for (char c : list) {
        if (c == ',' || c == ' ') {
            if (!current.empty())
                names.push_back(std::move(current));
            // A moved-from string holds an unspecified value, so it is cleared before the next
            // name is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        names.push_back(std::move(current));
    return names;
}

void LoadPhrases(const cXmlNode& element, cTextPhrases& phrases) {
    // Nested groups flatten into the same map. An explicit stack, so no
    // depth of nesting in a file can exhaust the call stack.
    std::vector<const cXmlNode*> pending{element.GetFirstChild()};
    std::string name, text;
    while (!pending.empty()) {
        const cXmlNode* node = pending.back();
        if (!node) {
            pending.pop_back();
            continue;
        }
        // The entry moves on to the next sibling before a group's children are pushed, so the walk
        // resumes behind the group once the children run out at null. This keeps document order,
        // and with it the rule that the later of two equal names wins.
        pending.back() = node->GetNext();
        if (node->m_name == "group") {
            pending.push_back(node->GetFirstChild());
        } else if (node->m_name == "phrase") {
            GetXmlAttribute(name, node, "name", "def");
            GetXmlAttribute(text, node, "text", "def");
            phrases[name] = ToWide(UnescapePhrase(std::move(text)));
        }
    }
}

} // namespace

std::string UnescapePhrase(std::string text) {
    ReplaceAll(text, "\\n", "\n");
    // The pair has to go first: replacing the single "&#xA;" before it would break up the pair and
    // leave "&#xD;" in the text.
    ReplaceAll(text, "&#xD;&#xA;", "&#xA;");
    ReplaceAll(text, "&#xA;", "\n");
    return text;
}

void LoadTextGroups(const cXmlNode& set, cTextTable& table) {
    std::string groupName, subgroupName;
    for (const cXmlNode* group = set.GetFirstChild(); group; group = group->GetNext()) {
        if (group->m_name != "group")
            continue;
        GetXmlAttribute(groupName, group, "name", "default");
        // Creates the group when it is new, even if no phrase follows, and extends it when an
        // earlier set already made it.
        cTextSections& subgroups = table[groupName];
        for (const cXmlNode* subgroup = group->GetFirstChild(); subgroup; subgroup = subgroup->GetNext()) {
            if (subgroup->m_name != "group")
                continue;
            GetXmlAttribute(subgroupName, subgroup, "name", "default");
            LoadPhrases(*subgroup, subgroups[subgroupName]);
        }
    }
}

bool LoadTextSets(const cXmlNode& root, const std::string& list, cTextTable& table) {
    const cXmlNode* top = FindTopElement(root, "group");
    if (!top)
        return false;
    const std::vector<std::string> names = SplitList(list);
    std::string name;
    for (const cXmlNode* texts = top->GetFirstChild(); texts; texts = texts->GetNext()) {
        // It is the "name" attribute that must be "texts"; the element's tag is not checked.
        GetXmlAttribute(name, texts, "name", "");
        if (name != "texts")
            continue;
        // The raw list decides, not the split names: a list of only commas and blanks still takes
        // the path below and loads just "common".
        if (list.empty()) {
            LoadTextGroups(*texts, table);
            continue;
        }
        std::map<std::string, const cXmlNode*> sets;
        for (const cXmlNode* set = texts->GetFirstChild(); set; set = set->GetNext()) {
            GetXmlAttribute(name, set, "name", "");
            // Of several sets with the same name, the last one is kept.
            sets[name] = set;
        }
        // Loaded ahead of the listed sets so that they can override it: with the list "a,b", a
        // phrase found in all three ends with the text from b.
        auto common = sets.find("common");
        if (common != sets.end())
            LoadTextGroups(*common->second, table);
        for (const std::string& wanted : names) {
            auto it = sets.find(wanted);
            if (it != sets.end())
                LoadTextGroups(*it->second, table);
        }
    }
    return true;
}
