/*
 * Tests the node tree itself, the conversion of node text to numbers, the dispatcher that calls
 * handlers by node name, and the memory nodes are placed in. Tree changes are checked through
 * DumpXml and through the parent, next and previous links, because a wrong back link would not
 * show in a dump. The dispatcher's handlers are plain functions that append to one shared list,
 * which has to be cleared before each dispatch.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/XmlDispatcher.h"
#include "engine/core/XmlDocument.h"
#include "engine/core/XmlNode.h"
#include "tests/engine/core/XmlTreeDump.h"
#include "tests/support/LargePageAdvice.h"

TEST(XmlNode, PathsFindAndCreateChildren) {
    cXmlNode root("root");
    cXmlNode* item = root.GetOrCreateChild("config\\item");
    item->m_value = "1";
    // The step config is reused, but the last step is added anew each time, so config ends up with
    // two items.
    root.GetOrCreateChild("config\\item")->m_value = "2";
    root.GetOrCreateChild("other");
    // An empty path adds a child with an empty name, which is the nothing after the last comma in
    // the dump.
    root.GetOrCreateChild("");
    EXPECT_EQ(DumpXml(root), "root(config(item{1},item{2}),other,)");
    EXPECT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.FindChild("config\\item"), item);
    // In a search an empty step matches the first child whatever its name. This finds config and
    // not the nameless child, and "config\\" likewise finds the first item.
    EXPECT_EQ(root.FindChild(""), root.GetFirstChild());
    EXPECT_EQ(root.FindChild("config\\"), item);
    EXPECT_EQ(root.FindChild("other"), root.GetFirstChild()->GetNext());
    EXPECT_EQ(root.FindChild("config\\missing"), nullptr);
    EXPECT_EQ(root.FindChild("Config"), nullptr);
    EXPECT_EQ(root.FindChild("other\\x"), nullptr);
    EXPECT_EQ(item->GetParent(), root.GetFirstChild());
}

TEST(XmlNode, AttributesKeepOrderAndDuplicates) {
    cXmlNode node("n");
    node.AddAttribute("x")->m_value = "1";
    node.AddAttribute("y")->m_value = "2";
    node.AddAttribute("x")->m_value = "3";
    EXPECT_EQ(node.GetAttributeCount(), 3);
    // With duplicates the first one added wins, so the later x is reachable only by walking the
    // list.
    EXPECT_EQ(node.FindAttribute("x")->m_value, "1");
    EXPECT_TRUE(node.FindAttribute("x")->IsAttribute());
    EXPECT_EQ(node.FindAttribute("X"), nullptr);

    std::string out;
    GetXmlAttribute(out, &node, "y", "none");
    EXPECT_EQ(out, "2");
    GetXmlAttribute(out, &node, "z", "none");
    EXPECT_EQ(out, "none");
    // A null node counts as a missing attribute and gives the default.
    GetXmlAttribute(out, nullptr, "y", "fallback");
    EXPECT_EQ(out, "fallback");
}

TEST(XmlNode, AppendChildMovesAndSwapRepointsParents) {
    cXmlNode a("a"), b("b");
    cXmlNode* x = a.AddChild("x");
    a.AddChild("y");
    x->AddAttribute("k");
    EXPECT_TRUE(b.AppendChild(x));
    EXPECT_EQ(DumpXml(a), "a(y)");
    EXPECT_EQ(DumpXml(b), "b(x[k=])");
    EXPECT_EQ(x->GetParent(), &b);
    // The new first child must lose its back link to the node that moved away.
    EXPECT_EQ(a.GetFirstChild()->GetPrev(), nullptr);
    // A node cannot become its own descendant.
    cXmlNode* deep = x->AddChild("deep");
    // Accepting this would close a loop of parents and children that is cut off from b.
    EXPECT_FALSE(deep->AppendChild(x));
    EXPECT_FALSE(x->AppendChild(x));
    // Moving the last child keeps the list's end right for later appends.
    EXPECT_TRUE(a.AppendChild(deep));
    a.AddChild("z");
    EXPECT_EQ(DumpXml(a), "a(y,deep,z)");

    a.m_value = "va";
    // Names, text and children change places, but the children point to their parents by address.
    // Those links have to be rewritten, or x would still name b as its parent.
    a.Swap(b);
    EXPECT_EQ(DumpXml(a), "b(x[k=])");
    EXPECT_EQ(DumpXml(b), "a{va}(y,deep,z)");
    EXPECT_EQ(x->GetParent(), &a);
    EXPECT_EQ(b.GetFirstChild()->GetParent(), &b);
    // Clear drops the children and keeps the name and text.
    b.Clear();
    EXPECT_EQ(DumpXml(b), "a{va}");
}

// The names of a list read forwards, then backwards through GetPrev.
std::string BothWays(const cXmlNode* first) {
    std::string forwards, backwards;
    const cXmlNode* last = nullptr;
    for (const cXmlNode* n = first; n; n = n->GetNext()) {
        forwards += n->m_name;
        last = n;
    }
    // Inserting at the front turns the backward walk into forward order: c, then bc, then abc.
    // Both strings are equal if the links agree, and otherwise the answer shows both.
    for (const cXmlNode* n = last; n; n = n->GetPrev())
        backwards.insert(0, n->m_name);
    return forwards == backwards ? forwards : forwards + " but backwards " + backwards;
}

TEST(XmlNode, MovingAnyChildKeepsBothDirectionsAndLaterAppends) {
    struct Case {
        int children;
        int moved;
        // Names expected in the parent after one child has left and z was appended. Moving #2 of
        // a, b, c takes the end of the list away, so z has to be linked behind b.
        const char* left;
    } const cases[] = {{1, 0, "z"}, {3, 0, "bcz"}, {3, 1, "acz"}, {3, 2, "abz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.children << " children, moving #" << c.moved);
        cXmlNode parent("p"), other("o");
        std::vector<cXmlNode*> nodes;
        for (int i = 0; i < c.children; ++i) {
            const std::string name(1, static_cast<char>('a' + i));
            nodes.push_back(parent.AddChild(name));
            // Attributes get the same names as the children, so a move that touched the wrong list
            // would be noticed.
            parent.AddAttribute(name);
        }
        ASSERT_TRUE(other.AppendChild(nodes[c.moved]));
        parent.AddChild("z");
        EXPECT_EQ(BothWays(parent.GetFirstChild()), c.left);
        EXPECT_EQ(BothWays(other.GetFirstChild()), nodes[c.moved]->m_name);
        // The attributes were not touched.
        EXPECT_EQ(BothWays(parent.GetFirstAttribute()), std::string("abc").substr(0, c.children));
    }
}

// A destructor that called itself per level would need 200000 stack frames here. The test passes
// by getting through the delete.
TEST(XmlNode, DeepTreesAreDeletedWithoutRecursion) {
    auto* root = new cXmlNode("r");
    cXmlNode* n = root;
    for (int i = 0; i < 200000; ++i)
        n = n->AddChild("d");
    delete root;
}

// Leading blanks and one sign are accepted, and reading stops at the first character that does not
// fit, so "  -7x" gives -7 and "+-1" gives 0. Integers too large for an int stop at INT_MAX or
// INT_MIN.
TEST(XmlNode, NumbersConvertLikeTheCLibrary) {
    struct IntCase {
        const char* text;
        int value;
    } const ints[] = {{"42", 42},        {"  -7x", -7},           {"+5", 5},
                      {"abc", 0},        {"", 0},                 {"-", 0},
                      {"3.9", 3},        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
                      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"+-1", 0}};
    for (const auto& c : ints) {
        cXmlNode n("n");
        n.m_value = c.text;
        // Starting from -1, which no case expects, shows whether the call stored anything at all.
        int a = -1, b = -1;
        n.GetIntValue(a);
        EXPECT_EQ(a, c.value) << c.text;
        EXPECT_EQ(n.ReadIntValue(b), c.value) << c.text;
        EXPECT_EQ(b, c.value);
    }
    struct FloatCase {
        const char* text;
        float value;
    } const floats[] = {{"1.5", 1.5f},   {" \t-2.25e1", -22.5f}, {"+.5", 0.5f}, {"abc", 0.0f},
                        {"7", 7.0f},     {"1e-999", 0.0f},       {"1x", 1.0f},  {"--1", 0.0f}};
    for (const auto& c : floats) {
        cXmlNode n("n");
        n.m_value = c.text;
        float f = -1;
        n.GetFloatValue(f);
        EXPECT_EQ(f, c.value) << c.text;
    }
    // Out of range without an exponent: far below the smallest double is
    // zero, not infinity; far above it is infinity.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(cXmlNode::ParseFloat(tiny), 0.0f);
    // A negative zero passes as well, since it compares equal to 0.0f.
    EXPECT_EQ(cXmlNode::ParseFloat("-" + tiny), 0.0f);
    EXPECT_TRUE(std::isinf(cXmlNode::ParseFloat("1" + std::string(400, '0'))));
    // Hexadecimal, as atof reads it.
    EXPECT_EQ(cXmlNode::ParseFloat("0x10"), 16.0f);
    float inf = 0;
    cXmlNode big("n");
    big.m_value = "1e999";
    big.GetFloatValue(inf);
    EXPECT_TRUE(std::isinf(inf));
    // This value fits a double but not a float, so the infinity arises in the narrowing, unlike
    // 1e999, which is already too large for a double.
    big.m_value = "-1e300";
    big.GetFloatValue(inf);
    EXPECT_TRUE(std::isinf(inf) && inf < 0);
}

namespace {
// Holds the handler calls in the order they happened.
std::vector<std::string> g_seen;
int OnItem(cXmlNode* node) {
    g_seen.push_back("item:" + node->m_value);
    return 0;
}
int OnGroup(cXmlNode* node) {
    g_seen.push_back("group:" + node->m_name);
    return 0;
}
int OnItemAgain(cXmlNode* node) {
    g_seen.push_back("again:" + node->m_value);
    return 0;
}
} // namespace

TEST(XmlDispatcher, CallsTheHandlerOfEachNamedSibling) {
    cXmlDocument doc("root");
    doc.GetRoot().AddChild("item")->m_value = "1";
    doc.GetRoot().AddChild("unknown");
    doc.GetRoot().AddChild("group");
    doc.GetRoot().AddChild("item")->m_value = "2";

    cXmlDispatcher dispatcher;
    dispatcher.AddHandler("item", MakeFunctionDelegate(&OnItem));
    dispatcher.AddHandler("group", MakeFunctionDelegate(&OnGroup));
    g_seen.clear();
    dispatcher.Dispatch(doc);
    // Handlers run in sibling order and not in the order they were added; the unknown node is
    // passed over.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"item:1", "group:group", "item:2"}));

    // A second handler for the same name replaces the first, so item:2 is not expected below.
    dispatcher.AddHandler("item", MakeFunctionDelegate(&OnItemAgain));
    g_seen.clear();
    // Dispatch from a node covers that node and the siblings after it, which leaves out the first
    // item.
    dispatcher.Dispatch(doc.GetRoot().FindChild("group"));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"group:group", "again:2"}));
    g_seen.clear();
    dispatcher.Dispatch(static_cast<cXmlNode*>(nullptr));
    EXPECT_TRUE(g_seen.empty());
}

// Under AddressSanitizer nodes come from the general allocator.
#if !defined(__SANITIZE_ADDRESS__)
namespace {

// In a process of its own (the node pool is process-wide): exits 0 when a
// small document's nodes have no large-page advice (a large page is resident
// whole from its first touch), nor do those of the pool's first slabs, which
// are heap blocks (advice there would reach the heap memory around them),
// while the nodes of a document that outgrew them, in a slab of its own,
// have it.
[[noreturn]] void LargePagesOnlyOnceADocumentOutgrowsTheHeapSlabs() {
    auto* root = new cXmlNode("root");
    const cXmlNode* first = root->AddChild("item");
    for (int i = 0; i < 100; ++i)
        root->AddChild("item");
    if (test::AdvisedLargePages(first)) {
        std::fprintf(stderr, "a small document's slab was advised\n");
        std::_Exit(1);
    }
    // The heap slabs hold under 2 MB of nodes together.
    const cXmlNode* last = first;
    // Counts node sizes up to 3 MB, so the new nodes alone exceed what the heap slabs can hold.
    for (size_t bytes = 0; bytes < (3u << 20); bytes += sizeof(cXmlNode))
        last = root->AddChild("item");
    // Status 1 means that the small document was advised, 2 that the check after growing failed.
    // _Exit leaves at once, without running destructors or freeing the tree.
    std::_Exit(!test::AdvisedLargePages(first) && test::AdvisedLargePages(last) ? 0 : 2);
}

} // namespace

TEST(XmlNodeDeathTest, LargePagesOnlyOnceADocumentOutgrowsTheHeapSlabs) {
    // This style runs the test program again for the child, so its node pool has not been grown by
    // earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LargePagesOnlyOnceADocumentOutgrowsTheHeapSlabs(), ::testing::ExitedWithCode(0), "");
}
#endif
