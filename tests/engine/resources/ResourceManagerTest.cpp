/*
 * Runs the resource manager against real folders, packs, links and pipes inside the fixture's
 * temporary game folder. Files are written first, then opened by a path relative to that folder,
 * and resources are then looked up by name through cResourcePtr, which loads them while it holds
 * them. Log lines serve as evidence too, so a LogCapture has to exist before the call whose lines
 * it counts. Tests that reopen a folder as a pack save it, call Restart to drop the singletons,
 * and delete the folder, in that order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "engine/resources/DataResource.h"
#include "tests/engine/resources/ResourceFixture.h"
#include "engine/resources/XmlResource.h"

namespace {

using ResourceManager = ResourceFixture;

// Builds the string from pointer and size, so zero bytes inside the data survive and the stream's
// read position is not moved.
std::string DataText(cResourcePtr<cDataResource>& data) {
    cMemoryStream& m = data->GetData();
    return std::string(reinterpret_cast<const char*>(m.GetData()), m.GetSize());
}

} // namespace

// Names and extensions match without regard to case: "Stone.PROBE" and the two "stone.probe" files
// all compete for the probe "stone". A file with an unknown extension, or with none, becomes a
// "data" resource.
TEST_F(ResourceManager, FolderScanNamesTypesAndWinners) {
    Put("data/deep/more/stone.probe", "deepest");
    Put("data/deep/stone.probe", "deep");
    Put("data/Stone.PROBE", "top");
    Put("data/readme", "no extension");
    Put("data/Notes.TXT", "unknown extension");
    Put("data/.svn/hidden.probe", "never");
    Put("data/deep/.svn/entries.probe", "never");
    test::LogCapture log;
    ASSERT_TRUE(Manager()->AddResourceFile("data"));

    // The folder's own file replaces the ones below it: two replacements.
    EXPECT_EQ(log.Count("Duplicated:           probe  \"stone\""), 2);
    // Holding the pointer is what loads the probe, and only the winner is loaded, hence one load
    // and the bytes "top".
    cResourcePtr<cProbeResource> stone("stone");
    ASSERT_TRUE(stone);
    EXPECT_EQ(BytesOf(stone.Get()), "top");
    EXPECT_EQ(stone->Loads(), 1);

    cResourcePtr<cDataResource> notes("notes"), readme("readme");
    ASSERT_TRUE(notes);
    ASSERT_TRUE(readme);
    EXPECT_EQ(DataText(notes), "unknown extension");
    EXPECT_EQ(DataText(readme), "no extension");

    // Both .svn folders are skipped, the one at the top and the one further down, so neither name
    // resolves.
    for (const char* hidden : {"hidden", "entries"}) {
        cResourcePtr<cProbeResource> h(hidden);
        EXPECT_FALSE(h) << hidden;
    }
    // Three stones, Notes and readme make five. Replaced resources stay in the file's own list
    // although a lookup by name no longer reaches them.
    EXPECT_EQ(Manager()->GetResourceFile("data")->GetResources().size(), 5u);
}

// Each real folder may be scanned once, by whichever route comes first. That both ends the circle
// and keeps a folder with two links from yielding its resources twice.
TEST_F(ResourceManager, FolderLinksAreFollowedButNeverInACircle) {
    Put("data/top.probe", "top");
    Put("data/sub/below.probe", "below");
    Put("elsewhere/far.probe", "far");
    // The target is relative to the folder holding the link, so data/sub/up leads back to data
    // itself.
    std::filesystem::create_directory_symlink("..", Path("data/sub/up"));
    std::filesystem::create_directory_symlink(Path("elsewhere"), Path("data/sub/linked"));
    // A second way into the same folder from another level. There is no circle here, yet the later
    // of the two links must still be refused.
    std::filesystem::create_directory_symlink(Path("elsewhere"), Path("data/again"));
    test::LogCapture log;
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    // A refused folder is dropped before its files are listed; otherwise "far" would be reported
    // as a duplicate.
    EXPECT_EQ(log.Count("Duplicated"), 0);
    EXPECT_EQ(log.Count("was scanned already"), 2); // "up", then one of the two links to "elsewhere"
    EXPECT_EQ(Contents("data"), (std::map<std::string, Seen>{{"below:probe", {"probe", "below"}},
                                                             {"far:probe", {"probe", "far"}},
                                                             {"top:probe", {"probe", "top"}}}));
}

// A folder named by its absolute path is scanned where it is, not below the
// current directory.
TEST_F(ResourceManager, FolderOpensByAbsolutePath) {
    // The folder lies beside "game", the current directory set below, so joining its path to the
    // current directory would find nothing.
    Put("elsewhere/art/stone.probe", "far");
    test::MakeDirs(Path("game"));
    test::ScopedCurrentDir inGame(Path("game"));
    const std::string folder = Path("elsewhere");
    ASSERT_TRUE(Manager()->AddResourceFile(folder));
    cResourcePtr<cProbeResource> stone("stone");
    ASSERT_TRUE(stone);
    EXPECT_EQ(BytesOf(stone.Get()), "far");
}

TEST_F(ResourceManager, DataResourceLoadsOnFirstReferenceAndFreesOnLast) {
    Put("data/blob.bin", "0123456789");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    cResourcePtr<cDataResource> blob("blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(DataText(blob), "0123456789");
    // Loading leaves the stream at its start, so a reader gets the first byte without seeking.
    EXPECT_EQ(blob->GetData().GetPosition(), 0u);
    // The plain pointer stays usable after the reset because the resource object outlives its last
    // reference; only its content goes.
    cDataResource* raw = blob.Get();
    blob.Reset();
    EXPECT_EQ(raw->GetData().GetSize(), 0u);
    // The capacity is checked as well as the size, since clearing a buffer can leave its memory
    // allocated.
    EXPECT_EQ(raw->GetData().GetCapacity(), 0u);
}

// The logged number is the count of files before the open: 0 at first, then 1. The second call
// still succeeds, and with no "Duplicated" line it has not registered "a" a second time.
TEST_F(ResourceManager, OpeningAPathTwiceKeepsOneFile) {
    Put("data/a.probe", "a");
    test::LogCapture log;
    EXPECT_TRUE(Manager()->AddResourceFile("data"));
    EXPECT_TRUE(Manager()->AddResourceFile("data"));
    EXPECT_TRUE(log.Contains("cResourceManager m_files.size() = 0, data"));
    EXPECT_TRUE(log.Contains("cResourceManager m_files.size() = 1, data"));
    EXPECT_EQ(log.Count("Duplicated"), 0);
}

// A folder that exists but holds no files fails just like a missing path, and neither is kept as
// an opened file.
TEST_F(ResourceManager, NothingToOpenIsFalse) {
    test::MakeDirs(Path("hollow"));
    test::LogCapture log;
    EXPECT_FALSE(Manager()->AddResourceFile("missing"));
    EXPECT_FALSE(Manager()->AddResourceFile("hollow"));
    EXPECT_EQ(Manager()->GetResourceFile("missing"), nullptr);
    EXPECT_EQ(Manager()->GetResourceFile("hollow"), nullptr);
    EXPECT_TRUE(log.Contains("bFiles empty"));
}

// Opening a pipe for reading normally blocks until a writer appears, so one stray pipe could hang
// the program at startup. Pipes are tried in three places: under the plain name, under the pack
// name, and inside a scanned folder.
TEST_F(ResourceManager, PipesAmongTheResourceFilesAreNeverWaitedOn) {
    // A pipe where a pack is looked for, and one among the loose files.
    test::Fifo pack(Path("data"));
    // Asking for "splash" also looks for "splash.pack", which is how this pipe is reached.
    test::Fifo pipePack(Path("splash.pack"));
    Put("loose/good.bin", "good");
    test::Fifo loose(Path("loose/blob.bin"));
    test::LogCapture log;
    EXPECT_FALSE(Manager()->AddResourceFile("data"));
    EXPECT_FALSE(Manager()->AddResourceFile("splash"));
    ASSERT_TRUE(Manager()->AddResourceFile("loose"));
    cResourcePtr<cDataResource> good("good"), blob("blob");
    ASSERT_TRUE(good);
    EXPECT_EQ(DataText(good), "good");
    ASSERT_TRUE(blob); // listed, and empty once loaded
    EXPECT_EQ(blob->GetData().GetSize(), 0u);
    // Checked after the loads, because the pipe among the loose files is only listed by the scan
    // and would be opened later, when "blob" is referenced.
    for (const test::Fifo* pipe : {&pack, &pipePack, &loose})
        EXPECT_FALSE(pipe->Released()) << "an open waited for the other end";
    EXPECT_TRUE(log.Contains("\"data\" is not a regular file"));
    EXPECT_TRUE(log.Contains("\"splash.pack\" is not a regular file"));
}

// The path "data" serves both forms: first the folder, then, once that is gone, data.pack. Files
// opened later override earlier ones name by name.
TEST_F(ResourceManager, LaterResourceFileWinsWithOneWarning) {
    Put("data/logo.probe", "from data");
    Put("data/other.probe", "other");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    ASSERT_TRUE(Manager()->SavePack("data", "data.pack", 0));
    Restart();
    // With the folder gone, "data" can only resolve to the pack, so the bytes read below must come
    // from there.
    std::filesystem::remove_all(Path("data"));
    Put("splash/logo.probe", "from splash");

    test::LogCapture log;
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    ASSERT_TRUE(Manager()->AddResourceFile("splash"));
    // Only "logo" is in both files. "other" exists in the pack alone and remains reachable after
    // the second open.
    EXPECT_EQ(log.Count("Duplicated"), 1);
    EXPECT_TRUE(log.Contains("Warning: Duplicated:           probe  \"logo\""));
    cResourcePtr<cProbeResource> logo("logo"), other("other");
    ASSERT_TRUE(logo);
    EXPECT_EQ(BytesOf(logo.Get()), "from splash");
    EXPECT_EQ(BytesOf(other.Get()), "other");
}

TEST_F(ResourceManager, TypesAndExtensionsCanBeReplaced) {
    cResourceManager* m = Manager();
    EXPECT_EQ(m->GetTypeByExtension("xml"), "xml");
    EXPECT_EQ(m->GetTypeByExtension("zzz"), "");
    m->RegisterExtension("zzz", "probe");
    EXPECT_EQ(m->GetTypeByExtension("zzz"), "probe");
    // Registering an extension again replaces its type instead of failing or keeping the first.
    m->RegisterExtension("zzz", "xml");
    EXPECT_EQ(m->GetTypeByExtension("zzz"), "xml");

    // The caller owns what CreateResource returns, hence the unique_ptr. A type name nobody
    // registered falls back to "data" rather than to null.
    std::unique_ptr<cResource> unknown(m->CreateResource("no_such_type", "n", cResourceSource()));
    EXPECT_STREQ(unknown->GetTypeName(), "data");
    // Relies on the registration above: "zzz" means "xml" by now, no longer "probe".
    std::unique_ptr<cResource> byExt(m->CreateResourceByExtension("zzz", "n", cResourceSource()));
    EXPECT_STREQ(byExt->GetTypeName(), "xml");
}

// Only "resource" elements with a name create resources, so the nameless one and the "other"
// element add none.
TEST_F(ResourceManager, ResourceListDescribesResourcesThatLoadFromIt) {
    Put("data/fonts.resource",
        "<resources>\n"
        "  <resource name=\"title\" type=\"probe\" value=\"big letters\"/>\n"
        "  <resource name=\"plain\" type=\"nobody_registered_this\"/>\n"
        "  <resource type=\"probe\" value=\"no name\"/>\n"
        "  <other name=\"body\" type=\"probe\"/>\n"
        "  <resource name=\"body\" type=\"probe\" value=\"small letters\"/>\n"
        "</resources>\n");
    Put("data/empty.resource", "<resources>\n  <note name=\"x\"/>\n</resources>\n");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));

    cResourcePtr<cProbeResource> title("title");
    ASSERT_TRUE(title);
    // A described resource is loaded through LoadFromXml in place of Load, so just one of the two
    // counters moves.
    EXPECT_EQ(title->XmlLoads(), 1);
    EXPECT_EQ(title->Loads(), 0);
    EXPECT_EQ(title->m_described, "big letters");
    // The source of a described resource is the list file itself, flagged so that loading looks
    // for the element instead of reading the bytes as content.
    EXPECT_EQ(title->GetSource().GetPath(), Path("data/fonts.resource"));
    EXPECT_TRUE(title->GetSource().IsDescribedInXml());

    // The first element carrying the name is the one handed over, whatever its tag.
    cResourcePtr<cProbeResource> body("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->XmlLoads(), 1);
    // The "other" element comes first and has no value attribute, so the default "" is stored and
    // "small letters" is never reached.
    EXPECT_EQ(body->m_described, "");

    // An unregistered type in a list falls back to "data", as it does in CreateResource.
    cResourcePtr<cDataResource> plain("plain");
    EXPECT_TRUE(plain);

    // A list that describes nothing is a "data" resource of its own name.
    cResourcePtr<cDataResource> empty("empty");
    ASSERT_TRUE(empty);
    EXPECT_NE(DataText(empty).find("<note"), std::string::npos);
    // A list that does describe something gets no resource under its own name.
    cResourcePtr<cDataResource> fonts("fonts");
    EXPECT_FALSE(fonts);
    // The four are "title", "plain", "body" and "empty".
    EXPECT_EQ(Manager()->GetResourceFile("data")->GetResources().size(), 4u);
}

// A list read while a reuse scope is alive is parsed once: what loads from it
// or looks into it then takes that document, whatever the file holds by now;
// once the last scope ends, the file is read again.
TEST_F(ResourceManager, ListsReadInAReuseScopeAreParsedOnce) {
    // Three names are needed because a probe keeps the text it was loaded with: each stage of the
    // test has to load one that has not been loaded yet.
    const std::string list = "<resources>\n"
                             "  <resource name=\"title\" type=\"probe\" value=\"big letters\"/>\n"
                             "  <resource name=\"body\" type=\"probe\" value=\"small letters\"/>\n"
                             "  <resource name=\"note\" type=\"probe\" value=\"first\"/>\n"
                             "</resources>\n";
    Put("data/fonts.resource", list);
    // Looks into the list directly, without loading a resource. Returning true from the visitor
    // goes on to the next element, false stops at the match.
    auto described = [&](const std::string& name) {
        std::string value;
        cResourceManager::VisitResourceList(Path("data/fonts.resource"), [&](const std::string& n, const cXmlNode& e) {
            if (n != name)
                return true;
            GetXmlAttribute(value, &e, "value", "");
            return false;
        });
        return value;
    };
    {
        // Held in an optional so that the scope can be ended in the middle of the block, while the
        // resource pointers are still alive.
        std::optional<cResourceManager::cListReuseScope> outer(std::in_place);
        // The list is parsed here, inside the scope; the rewrite that follows must go unnoticed
        // until the scope ends.
        ASSERT_TRUE(Manager()->AddResourceFile("data"));
        Put("data/fonts.resource", "<resources>\n  <resource name=\"title\" type=\"probe\" value=\"changed\"/>\n"
                                   "  <resource name=\"body\" type=\"probe\" value=\"changed\"/>\n"
                                   "  <resource name=\"note\" type=\"probe\" value=\"changed\"/>\n</resources>\n");
        cResourcePtr<cProbeResource> title("title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->m_described, "big letters");
        EXPECT_EQ(described("body"), "small letters");
        {
            // Scopes nest: the inner one's end keeps what the outer one reads.
            cResourceManager::cListReuseScope inner;
        }
        cResourcePtr<cProbeResource> body("body");
        ASSERT_TRUE(body);
        EXPECT_EQ(body->m_described, "small letters");
        // Ends the last scope, so the kept document goes and both ways of reading see the
        // rewritten file.
        outer.reset();
        EXPECT_EQ(described("body"), "changed");
        cResourcePtr<cProbeResource> note("note");
        ASSERT_TRUE(note);
        EXPECT_EQ(note->m_described, "changed");
    }
}

// An empty file and a mismatched closing tag fail differently, but both messages must carry the
// full path of the source.
TEST_F(ResourceManager, XmlErrorsNameTheFileTheyComeFrom) {
    Put("data/levels_desc.xml", "");
    Put("data/broken.xml", "<config><item></other></config>");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    test::LogCapture log;
    cResourcePtr<cXmlResource> levels("levels_desc"), broken("broken");
    // A failed parse does not make the pointer null; the resource exists with an empty document.
    ASSERT_TRUE(levels && broken);
    ASSERT_EQ(log.Matching("Error: Xml").size(), 2u) << testing::PrintToString(log.lines);
    const std::string empty = "Xml::No element before the end of the input (in \"" + Path("data/levels_desc.xml");
    const std::string cut = "Xml::Looking for name item but found other (in \"" + Path("data/broken.xml");
    // The closing quote and bracket are appended here, so the path has to end exactly there in the
    // message.
    EXPECT_EQ(log.Matching(empty + "\")").size(), 1u);
    EXPECT_EQ(log.Matching(cut + "\")").size(), 1u);
}

// Several parts of the game load one file in turn; a bad one is told once,
// and again only when its bytes change.
TEST_F(ResourceManager, AnUnchangedBadXmlFileIsToldOnceWhateverLoadsIt) {
    Put("data/levels_desc.xml", "");
    Put("data/other.xml", "<a>");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    test::LogCapture log;
    // The pointer dies on return, which frees the resource, so every call loads the file afresh.
    // True means the resource exists and its root has no children, as after a failed parse.
    const auto loadAndRelease = [](const char* name) {
        cResourcePtr<cXmlResource> xml(name);
        return xml && xml->GetDocument().GetRoot().GetFirstChild() == nullptr;
    };
    const struct {
        const char* content; // written before the loads; null keeps the file
        size_t newLines;
    } steps[] = {
        {nullptr, 1},
        {"<levels_desc>", 1},    // still bad, but not the same bad
        {"<levels_desc>", 0},    // the same bytes written again
        {"", 1},                 // back to the first bad bytes
    };
    // Every step loads six times but expects at most one new line. The last step returns to the
    // empty file and is told again, so the comparison is with the latest bad bytes, not with all
    // earlier ones.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.content ? step.content : "(as put)");
        if (step.content)
            Put("data/levels_desc.xml", step.content);
        // Lines pile up over the steps, so each step compares against the count from before its
        // own loads.
        const size_t before = log.Matching("levels_desc.xml").size();
        for (int load = 0; load < 6; ++load)
            EXPECT_TRUE(loadAndRelease("levels_desc"));
        EXPECT_EQ(log.Matching("levels_desc.xml").size() - before, step.newLines)
            << testing::PrintToString(log.lines);
    }
    // Another bad file still has its own line.
    EXPECT_TRUE(loadAndRelease("other"));
    EXPECT_EQ(log.Matching("other.xml").size(), 1u);
    // Mended, the file loads whole.
    Put("data/levels_desc.xml", "<levels_desc><locations_desc/></levels_desc>");
    cResourcePtr<cXmlResource> mended("levels_desc");
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->GetDocument().GetRoot().m_name, "levels_desc");
}

TEST_F(ResourceManager, XmlResourceFromTextAndFromItsPackForm) {
    Put("data/config.xml", "<config><item id=\"music\" value=\"0.5\"/><item id=\"sound\"/></config>");
    Put("data/broken.xml", "<config><item></other></config>");
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    {
        // The inner block releases both pointers before the pack is saved and before Restart
        // destroys the singletons.
        cResourcePtr<cXmlResource> config("config"), broken("broken");
        ASSERT_TRUE(config);
        ASSERT_TRUE(broken);
        EXPECT_EQ(config->GetDocument().GetRoot().m_name, "config");
        EXPECT_EQ(config->GetDocument().GetRoot().GetChildCount(), 2);
        // The "item" element was opened before the mismatch, yet no partly built tree is left
        // behind.
        EXPECT_EQ(broken->GetDocument().GetRoot().GetChildCount(), 0);
    }
    ASSERT_TRUE(Manager()->SavePack("data", "data.pack", 0));
    {
        const std::string packed = test::ReadFile(Path("data.pack"));
        EXPECT_EQ(packed.find("<config>"), std::string::npos) << "the pack holds the binary form";
    }
    Restart();
    std::filesystem::remove_all(Path("data"));
    ASSERT_TRUE(Manager()->AddResourceFile("data"));
    cResourcePtr<cXmlResource> config("config");
    ASSERT_TRUE(config);
    const cXmlNode& root = config->GetDocument().GetRoot();
    EXPECT_EQ(root.m_name, "config");
    ASSERT_EQ(root.GetChildCount(), 2);
    std::string value;
    GetXmlAttribute(value, root.GetFirstChild(), "value", "");
    EXPECT_EQ(value, "0.5");
    config.Reset();
    // The registry still holds the resource after its last reference, but its document has been
    // emptied.
    EXPECT_EQ(ResourceRegistry<cXmlResource>::GetMap().at("config")->GetDocument().GetRoot().GetChildCount(), 0);
}

