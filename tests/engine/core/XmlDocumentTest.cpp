/*
 * Checks how XML documents are read from text, written as text, and saved to and loaded from the
 * binary form. Trees are compared as DumpXml strings, with "FAIL" standing for a refused load.
 * Reader cases are parsed from a whole buffer and again byte by byte, and both results must agree.
 * Writer tests build one sample tree, compare the exact text and load it back; binary tests
 * compare exact bytes and then feed cut or oversized records. A stream that was just written must
 * be rewound before it is loaded from.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileStream.h"
#include "tests/support/LogCapture.h"
#include "engine/core/MemoryStream.h"
#include "tests/support/TestSupport.h"
#include "engine/core/WindowStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/core/XmlReader.h"
#include "tests/engine/core/XmlTreeDump.h"

namespace {

// The size is passed along with the pointer, so binary records with zero bytes inside are taken
// whole.
cMemoryStream MemoryOf(const std::string& text) {
    return cMemoryStream(text.data(), static_cast<uint32_t>(text.size()));
}

std::string Text(cMemoryStream& s) { return std::string(reinterpret_cast<const char*>(s.GetData()), s.GetSize()); }

// Hands out one byte per read, so every character of a parse lies on a
// boundary of the reader's buffer.
class TrickleStream : public cMemoryStream {
public:
    using cMemoryStream::cMemoryStream;
    // A request for zero bytes stays zero. Other requests get at most one byte, so the reader must
    // not take a short read for the end of the input.
    uint32_t Read(void* buffer, uint32_t count) override { return cMemoryStream::Read(buffer, count ? 1 : 0); }
};

// Parses text; answers the tree's dump, or "FAIL".
std::string Parse(const std::string& text) {
    cMemoryStream s = MemoryOf(text);
    cXmlDocument doc("unused");
    return doc.Load(s) ? DumpXml(doc.GetRoot()) : "FAIL";
}

// Has to mirror Parse except for the stream, since the case table expects identical answers from
// both.
std::string ParseTrickled(const std::string& text) {
    TrickleStream s(text.data(), static_cast<uint32_t>(text.size()));
    cXmlDocument doc("unused");
    return doc.Load(s) ? DumpXml(doc.GetRoot()) : "FAIL";
}

// Nested(2) gives "<e><e></e></e>" and a line break, so depth counts the root as well.
std::string Nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<e>";
        close += "</e>";
    }
    return open + close + "\n";
}

// A tree with the awkward parts: entities, line breaks in attributes,
// empty elements, text beside children and repeated names.
void BuildSample(cXmlNode& root) {
    root.m_name = "config";
    root.AddAttribute("version")->m_value = "1";
    cXmlNode* item = root.AddChild("item");
    item->AddAttribute("id")->m_value = "a&b";
    item->AddAttribute("value")->m_value = "x<y>\"z\"";
    item->AddAttribute("lines")->m_value = "one\ntwo";
    root.AddChild("flag");
    root.AddChild("text")->m_value = "1 < 2 & \"3\" > 0";
    // Text beside children is written straight after the start tag and followed by a line break.
    // The round trip works because the reader trims that break off again.
    cXmlNode* group = root.AddChild("group");
    group->m_value = "t";
    // The two bytes after "caf" are one character in UTF-8; they have to pass through the writer
    // and reader unchanged.
    group->AddChild("leaf")->AddChild("leaf")->m_value = "caf\xC3\xA9";
    group->AddChild("leaf");
}

} // namespace

// Some accepted cases are surprising and fix the reader's exact behaviour. In x=1 y="2" the value
// of x is searched up to the next double quote, so x becomes 2 and y disappears. The text &amp;lt;
// is decoded once, to &lt;, and not on to a bracket. A second top element renames the root and
// adds to it: p=1 and c come from the first element, q=2 and d from the second.
TEST(XmlReader, AcceptsAndRefusesDocuments) {
    struct Case {
        const char* what;
        std::string text;
        // Null means that any accepted tree will do, as for nesting at the limit, where the dump
        // would be too long to spell out.
        const char* tree;
    } const cases[] = {
        {"element with attribute and child", "<a x=\"1\"><b>hi</b></a>", "a[x=1](b{hi})"},
        {"unclosed root then a line break", "<a>\n", "FAIL"},
        {"unclosed root at the very end", "<a>", "FAIL"},
        {"closed root as the very last bytes", "<a><b/></a>", "a(b)"},
        {"empty root as the very last bytes", "<a/>", "a"},
        {"cut in an end tag", "<a></a", "FAIL"},
        {"cut after a slash", "<a/", "FAIL"},
        {"cut after an attribute name", "<a x", "FAIL"},
        {"cut in a comment after the root", "<a/><!-- note", "FAIL"},
        {"cut in a comment that ends in a bracket", "<a/><!-- note>", "FAIL"},
        {"cut in the text", "<a>text", "FAIL"},
        {"only a declaration", "<?xml version=\"1.0\"?>\n", "FAIL"},
        {"only blanks", " \r\n\t", "FAIL"},
        {"signature and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n", "a"},
        {"empty input", "", "FAIL"},
        {"siblings across lines", "<a><b>1</b>\n\t<c>2</c></a>\n", "a(b{1},c{2})"},
        {"text trimmed", "<a>  spaced  text \r\n</a>\n", "a{spaced  text}"},
        {"text before a child", "<a>hi<b/></a>\n", "a{hi}(b)"},
        {"text after a child", "<a>text<b/>more</a>", "FAIL"},
        {"end tag of another name", "<a><b></a>\n", "FAIL"},
        {"the last token is checked too", "<a><b></a>", "FAIL"},
        {"end tag with nothing open", "</a>\n", "FAIL"},
        {"text before the root", "text<a/>", "FAIL"},
        {"text after the root", "<a/>tail <b/>\n", "FAIL"},
        {"a line break belongs to the word before it", "<a\nx=\"1\"/>\n", "FAIL"},
        {"slash without close", "<a/ x>\n", "FAIL"},
        {"attribute without equals", "<a x></a>", "FAIL"},
        {"unquoted value searches for the next quote", "<a x=1 y=\"2\"/>\n", "a[x=2]"},
        {"single quotes are ordinary", "<a x='1' y=\"2\"/>\n", "a[x=2]"},
        {"escaped entity decodes once", "<a v=\"&amp;lt;\"/>\n", "a[v=&lt;]"},
        {"line break entity in attribute", "<a v=\"x&#xD;&#xA;y&#xA;z\"/>\n", "a[v=x\ny\nz]"},
        {"line break entity in text stays", "<a>x&#xD;&#xA;y</a>\n", "a{x&#xD;&#xA;y}"},
        {"rt and gt", "<a>1 &rt; 0 &gt; -1 &lt; &quot;q&quot; &amp;</a>\n", "a{1 > 0 > -1 < \"q\" &}"},
        {"unknown entities stay", "<a v=\"&#65;&#xD;\">&apos;</a>\n", "a[v=&#65;&#xD;]{&apos;}"},
                {"comment", "<!-- note --><a><!-- inner - text --><b/></a>\n", "a(b)"},
        {"comment without blanks", "<!--x--><a/>\n", "a"},
        {"duplicate attributes kept", "<a x=\"1\" x=\"2\"/>\n", "a[x=1,x=2]"},
        {"a second top element reuses the root", "<a p=\"1\"><c/></a><b q=\"2\">t<d/></b>\n", "b[p=1,q=2]{t}(c,d)"},
        {"attribute value cut by the end", "<a x=\"abc", "FAIL"},
        {"open elements at the end", "<a><b><c x=\"1\">\n", "FAIL"},
        {"a cut settings file", "<config>\n\t<a v=\"1\"/>\n\t<b v=\"2\"/>\n", "FAIL"},
        {"nesting at the limit", Nested(cXmlReader::kMaxDepth), nullptr},
        {"nesting beyond the limit", Nested(cXmlReader::kMaxDepth + 1), "FAIL"},
    };
    test::LogCapture log;
    for (const auto& c : cases) {
        const std::string result = Parse(c.text);
        // Compared for refused documents and null trees too, so no outcome may depend on where a
        // token meets the end of a read.
        EXPECT_EQ(ParseTrickled(c.text), result) << c.what;
        if (c.tree)
            EXPECT_EQ(result, c.tree) << c.what;
        else
            EXPECT_NE(result, "FAIL") << c.what;
    }
}

// One document is loaded three times with bad input, which also shows that a failed load leaves it
// usable. The old child and attribute are gone after the first failure, while the name and text
// stay, hence "keep{v}".
TEST(XmlReader, FailureKeepsRootNameAndLogs) {
    test::LogCapture log;
    cXmlDocument doc("keep");
    doc.GetRoot().m_value = "v";
    doc.GetRoot().AddChild("old");
    doc.GetRoot().AddAttribute("old");
    // The innermost open element is b when the end tag c arrives, and the log line names both.
    cMemoryStream bad = MemoryOf("<a><b></c></a>");
    EXPECT_FALSE(doc.Load(bad));
    EXPECT_EQ(DumpXml(doc.GetRoot()), "keep{v}");
    EXPECT_TRUE(log.Contains("Xml::Looking for name b but found c"));

    cMemoryStream text = MemoryOf("<a>x<b/>y</a>");
    EXPECT_FALSE(doc.Load(text));
    EXPECT_TRUE(log.Contains("XmlError::Open tag waiting, but found :y"));

    // The child is complete but the root is still open, so this cut can be noticed only at the end
    // of the input.
    cMemoryStream cut = MemoryOf("<config>\n\t<a v=\"1\"/>\n");
    EXPECT_FALSE(doc.Load(cut));
    EXPECT_TRUE(log.Contains("Xml::Element config is not closed at the end of the input"));

    cMemoryStream good = MemoryOf("<r k=\"v\"/>");
    cXmlDocument fromStream(good);
    EXPECT_EQ(DumpXml(fromStream.GetRoot()), "r[k=v]");
    cXmlDocument plain;
    EXPECT_EQ(plain.GetRoot().m_name, "default");
}

// An entry takes 40 characters plus three times the digits of its number, so the file is about 1
// MB. The changing lengths let the ends of the reads fall at many different places inside the
// entries.
TEST(XmlReader, ReadsFilesLargerThanItsBuffer) {
    test::TempDir dir;
    std::string text = "<list>\n";
    for (int i = 0; i < 20000; ++i)
        text += "\t<entry id=\"" + std::to_string(i) + "\" name=\"word" + std::to_string(i) + "\">value" +
                std::to_string(i) + "</entry>\n";
    text += "</list>\n";
    test::WriteFile(dir / "big.xml", text);
    cFileStream file(dir / "big.xml");
    cXmlDocument doc("x");
    ASSERT_TRUE(doc.Load(file));
    EXPECT_EQ(doc.GetRoot().GetChildCount(), 20000);
    int count = 0;
    // The running count doubles as the expected number, which checks the order as well as the
    // content. ASSERT leaves the test at the first mismatch instead of reporting thousands.
    for (cXmlNode* e = doc.GetRoot().GetFirstChild(); e; e = e->GetNext(), ++count) {
        ASSERT_EQ(e->FindAttribute("id")->m_value, std::to_string(count));
        ASSERT_EQ(e->m_value, "value" + std::to_string(count));
    }
}

TEST(XmlWriter, WritesIndentedEscapedText) {
    cXmlDocument doc("config");
    BuildSample(doc.GetRoot());
    // The old content is longer than the new text, so any of it left behind would show up in the
    // comparison.
    cMemoryStream out = MemoryOf(std::string(5000, 'j')); // truncated first
    ASSERT_TRUE(doc.Save(out));
    // The line feed in the attribute comes out as the pair &#xD;&#xA;. An element with neither
    // text nor children closes itself, and no line break follows the last end tag.
    EXPECT_EQ(Text(out),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<config version=\"1\">\n"
              "\t<item id=\"a&amp;b\" value=\"x&lt;y&gt;&quot;z&quot;\" lines=\"one&#xD;&#xA;two\"/>\n"
              "\t<flag/>\n"
              "\t<text>1 &lt; 2 &amp; &quot;3&quot; &gt; 0</text>\n"
              "\t<group>t\n"
              "\t\t<leaf>\n"
              "\t\t\t<leaf>caf\xC3\xA9</leaf>\n"
              "\t\t</leaf>\n"
              "\t\t<leaf/>\n"
              "\t</group>\n"
              "</config>");

    cXmlDocument single("n");
    // A carriage return with its line feed gives a single pair of entities, the same as the lone
    // line feed in the sample's attribute.
    single.GetRoot().m_value = "a\r\n<b";
    cMemoryStream one;
    ASSERT_TRUE(single.Save(one));
    EXPECT_EQ(Text(one), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<n>a&#xD;&#xA;&lt;b</n>");

    // A stream that takes no bytes reports the failure.
    cMemoryStream source = MemoryOf("0123456789");
    cWindowStream readOnly(source, 0, 10);
    EXPECT_FALSE(single.Save(readOnly));
}

TEST(XmlWriter, TextAndBinaryRoundTripsGiveTheSameTree) {
    test::TempDir dir;
    cXmlDocument doc("config");
    BuildSample(doc.GetRoot());
    // Element text round-trips without line breaks; attributes keep them.
    const std::string expected = DumpXml(doc.GetRoot());
    {
        // The inner scope ends the writing stream's life before the same path is opened again for
        // reading.
        cFileStream file(dir / "doc.xml", kCreateAlways, kAccessRead | kAccessWrite, kShareRead);
        ASSERT_TRUE(doc.Save(file));
    }
    cFileStream file(dir / "doc.xml");
    cXmlDocument text("x");
    ASSERT_TRUE(text.Load(file));
    EXPECT_EQ(DumpXml(text.GetRoot()), expected);

    cMemoryStream binary;
    ASSERT_TRUE(doc.SaveBinary(binary));
    // Saving leaves the position behind the record, so loading without the rewind would start at
    // the end.
    binary.Seek(0, cStream::kBegin);
    cXmlDocument back("x");
    ASSERT_TRUE(back.LoadBinary(binary));
    EXPECT_EQ(DumpXml(back.GetRoot()), expected);
    // The loader must stop exactly at the end of its record, neither short of it nor beyond.
    EXPECT_TRUE(binary.IsEof());

    // Element text with a line break survives the binary form, not the text form.
    cXmlDocument lines("l");
    // In the text form the break would become entities, which the reader leaves undecoded in
    // element text.
    lines.GetRoot().AddChild("t")->m_value = "a\nb";
    cMemoryStream viaBinary;
    lines.SaveBinary(viaBinary);
    viaBinary.Seek(0, cStream::kBegin);
    cXmlDocument b2("x");
    ASSERT_TRUE(b2.LoadBinary(viaBinary));
    EXPECT_EQ(b2.GetRoot().FindChild("t")->m_value, "a\nb");
}

TEST(XmlBinary, EncodingIsExact) {
    cXmlDocument doc("a");
    doc.GetRoot().AddAttribute("k")->m_value = "v";
    doc.GetRoot().AddChild("b");
    cMemoryStream out;
    ASSERT_TRUE(doc.SaveBinary(out));
    // The explicit length is needed because the literal is full of zero bytes, and a string built
    // from the pointer alone would stop at the first one. The pieces add up to it: 13 bytes for
    // the name a, its empty value and the attribute count, 10 for k and v, 4 for the child count
    // and 17 for b.
    EXPECT_EQ(Text(out), std::string("\x01\0\0\0a" "\0\0\0\0" "\x01\0\0\0"
                                     "\x01\0\0\0k" "\x01\0\0\0v"
                                     "\x01\0\0\0"
                                     "\x01\0\0\0b" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0",
                                     44));
}

TEST(XmlBinary, BadRecordsFailWithALogLine) {
    cXmlDocument doc("a");
    doc.GetRoot().AddAttribute("k")->m_value = "v";
    doc.GetRoot().AddChild("b")->AddChild("c")->m_value = "deep";
    cMemoryStream good;
    doc.SaveBinary(good);
    const std::string bytes = Text(good);

    test::LogCapture log;
    // Every cut of the record fails; none crashes.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        cMemoryStream s = MemoryOf(bytes.substr(0, cut));
        cXmlDocument back("keep");
        EXPECT_FALSE(back.LoadBinary(s)) << cut;
        // A failed load must not leave a partly read tree behind, however far it got before the
        // bytes ran out.
        EXPECT_EQ(back.GetRoot().GetFirstChild(), nullptr);
        EXPECT_EQ(back.GetRoot().GetFirstAttribute(), nullptr);
    }
    EXPECT_TRUE(log.Contains("Binary XML"));

    // Counts larger than the bytes that remain.
    const std::string hugeChildren = std::string("\x01\0\0\0a\0\0\0\0\0\0\0\0\xFF\xFF\xFF\x0F", 17);
    // The record ends right after its child count, so the huge number has nothing behind it.
    cMemoryStream s1 = MemoryOf(hugeChildren);
    EXPECT_FALSE(cXmlDocument("x").LoadBinary(s1));
    const std::string hugeAttributes = std::string("\x01\0\0\0a\0\0\0\0\xFF\xFF\xFF\xFF", 13);
    // Here the record ends after the attribute count, which has all its bits set.
    cMemoryStream s2 = MemoryOf(hugeAttributes);
    EXPECT_FALSE(cXmlDocument("x").LoadBinary(s2));

    // Nesting beyond the limit.
    std::string deep;
    // The loop includes the limit, giving kMaxDepth + 1 nested elements with one child each. The
    // leaf added afterwards completes the record, so depth is the reason for the refusal and not
    // missing bytes.
    for (int i = 0; i <= cXmlReader::kMaxDepth; ++i)
        deep += std::string("\x01\0\0\0e\0\0\0\0\0\0\0\0\x01\0\0\0", 17);
    deep += std::string("\x01\0\0\0e\0\0\0\0\0\0\0\0\0\0\0\0", 17);
    cMemoryStream s3 = MemoryOf(deep);
    EXPECT_FALSE(cXmlDocument("x").LoadBinary(s3));
    EXPECT_TRUE(log.Contains("nested deeper"));
}
