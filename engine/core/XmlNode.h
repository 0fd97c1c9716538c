#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// One element or attribute of an XML tree. An element owns its children and
// its attributes (attributes are nodes too, with a name and a value); both
// lists keep document order. The value of an element is its text.
// Kept small and without virtual functions: documents hold hundreds of
// thousands of nodes, and a large document's load and release are bound by
// the memory its nodes take.
class cXmlNode final {
public:
    explicit cXmlNode(std::string_view name = {}, std::string_view value = {});
    // Deletes the children and attributes (without recursion, so trees of
    // any depth can go).
    ~cXmlNode();
    cXmlNode(const cXmlNode&) = delete;
    cXmlNode& operator=(const cXmlNode&) = delete;

    // Nodes come from a pool of slabs with a small cache per thread: a
    // document of some hundred thousand nodes would otherwise spend most of
    // its load and release in the general allocator. The pool keeps its
    // slabs for reuse (its size is the most nodes ever alive at once).
    static void* operator new(size_t size);
    static void operator delete(void* node, size_t size);

    // The first attribute of exactly that name, or null.
    cXmlNode* FindAttribute(const std::string& name) const;
    // A path of names joined by "\": the first child of the first name, then
    // within it the rest of the path. An empty path gives the first child.
    cXmlNode* FindChild(const std::string& path) const;
    // Walks the path, reusing or appending the folders of it, and always
    // appends the last part as a new child, which it returns.
    cXmlNode* GetOrCreateChild(const std::string& path);
    // Appends a new child of that name (which may hold a "\").
    cXmlNode* AddChild(std::string_view name);
    // Appends a new attribute (with an empty value when none is given).
    cXmlNode* AddAttribute(std::string_view name, std::string_view value = {});
    // Moves a node (taken out of its former list) to the end of the
    // children. Refused for this node itself and its ancestors.
    bool AppendChild(cXmlNode* node);
    // Exchanges names, values, children and attributes with another node.
    void Swap(cXmlNode& other);
    // Deletes all children, then all attributes.
    void Clear();

    int GetAttributeCount() const;
    int GetChildCount() const;
    // The value as a number, converted like atoi and atof (leading blanks and
    // sign, then digits; 0 without a leading number; out-of-range integers
    // are clamped).
    void GetIntValue(int& out) const { out = ParseInt(m_value); }
    int ReadIntValue(int& out) const { return out = ParseInt(m_value); }
    void GetFloatValue(float& out) const { out = ParseFloat(m_value); }
    static int ParseInt(const std::string& text);
    static float ParseFloat(const std::string& text);

    cXmlNode* GetParent() const { return m_parent; }
    cXmlNode* GetNext() const { return m_next; }
    // Null for the first of its list.
    cXmlNode* GetPrev() const { return m_prev && m_prev->m_next == this ? m_prev : nullptr; }
    cXmlNode* GetFirstChild() const { return m_firstChild; }
    cXmlNode* GetFirstAttribute() const { return m_firstAttribute; }
    // True for a node held in an element's attribute list.
    bool IsAttribute() const;

    std::string m_name;
    std::string m_value;

private:
    void Unlink();
    void Adopt(cXmlNode* node, bool attribute);

    cXmlNode* m_parent = nullptr;
    cXmlNode* m_next = nullptr;
    // The previous node of the list; the first node's is the last node.
    cXmlNode* m_prev = nullptr;
    cXmlNode* m_firstChild = nullptr;
    cXmlNode* m_firstAttribute = nullptr;
};

// The value of the node's attribute of that name, or the default when the
// node is null or has no such attribute.
void GetXmlAttribute(std::string& out, const cXmlNode* node, const std::string& name, const std::string& defaultValue);
