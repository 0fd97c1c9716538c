// Subscenes and subscene changers building the content of nodes of scene
// resources at run time, including a changer whose content swaps itself
// from a handler that runs inside that content.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/resources/ResourceManager.h"
#include "engine/scene/GameSubscene.h"
#include "engine/scene/GameSubsceneChanger.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneResource.h"
#include "tests/support/FreshProcessTest.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

namespace {

const char* const kMenus = R"(<menus>
  <object name="panel">
    <object name="a"/>
    <nosuch name="b"/>
    <object name="c" shader_req="must_be"/>
    <object name="d" shader_req="must_not_be" visible="false" enable="false"/>
  </object>
  <object name="page_a">
    <swapper name="swapper"/>
    <object name="title_a"/>
  </object>
  <object name="page_b" local="1 0 0 0 1 0 0 0 1 5 6 0">
    <object name="title_b"/>
    <swapper name="swapper"/>
    <object name="x"><object name="y"/></object>
  </object>
</menus>)";

const char* const kHost = R"(<host>
  <subscene_changer name="changer" default_scene="menus/page_a" other="menus/page_b"/>
  <subscene name="sub" scene="menus/panel"/>
</host>)";

// Scenes that hold themselves: directly, through a node below the root, and
// two that hold each other through a subscene and a changer.
const char* const kCycles[][2] = {
    {"selfish", R"(<selfish><object name="a"/><subscene name="me" scene="selfish"/></selfish>)"},
    {"deep", R"(<deep><object name="part"><subscene name="again" scene="deep/part"/></object></deep>)"},
    {"ping", R"(<ping><subscene_changer name="to_pong" default_scene="pong"/></ping>)"},
    {"pong", R"(<pong><subscene name="to_ping" scene="ping"/></pong>)"},
};

// Fires "on_tick" at every update, as a control would fire its events.
class cSwapper : public cGameObject {
public:
    using cGameObject::cGameObject;
    void Update(float dt) override {
        cGameObject::Update(dt);
        FireEvent("on_tick");
    }
    static cGameObject* Create(const std::string& name, cGameObject* parent) { return new cSwapper(name, parent); }
};

std::vector<std::string> ChildNames(const cGameObject* object) {
    std::vector<std::string> names;
    for (const cGameObject* child : object->GetChildren())
        names.push_back(child->GetName());
    return names;
}

std::vector<std::string> NodeChildNames(const std::string& path) {
    cResourcePtr<cSceneResource> scene("menus");
    const cSceneNode* node = scene ? scene->FindNode(path, nullptr) : nullptr;
    std::vector<std::string> names;
    if (!node)
        return names;
    for (uint32_t i = node->firstChild; i < node->endChild; ++i)
        names.push_back(node->data->GetString(node->data->nodes[i].name));
    return names;
}

class SubsceneTest : public test::FreshProcessTest {
protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        m_log = std::make_unique<test::LogCapture>();
        test::MakeDirs(m_dir / "data");
        test::WriteFile(m_dir / "data/menus.rscene", kMenus);
        test::WriteFile(m_dir / "data/host.rscene", kHost);
        for (const auto& [name, text] : kCycles)
            test::WriteFile(m_dir / ("data/" + std::string(name) + ".rscene"), text);
        manager = cSceneManager::Instance();
        manager->RegisterObjectType("swapper", &cSwapper::Create);
        ASSERT_TRUE(cResourceManager::Instance()->AddResourceFile("data"));
        cResourcePtr<cSceneResource> host("host");
        ASSERT_TRUE(host && host->GetRoot());
        m_host = CreateObjectFromNode(host->GetRoot(), manager->GetRoot());
        ASSERT_NE(m_host, nullptr);
        changer = dynamic_cast<cGameSubsceneChanger*>(m_host->FindChild("changer"));
        sub = dynamic_cast<cGameSubscene*>(m_host->FindChild("sub"));
        ASSERT_TRUE(changer && sub);
    }
    void TearDown() override {
        m_log.reset();
        FreshProcessTest::TearDown();
    }

    cGameObject* Content() const { return changer->FindChild(cGameSubsceneChanger::kContentName); }

    // The handler of the content's swapper: shows the other page.
    void OnTick(cGameObject* swapper) {
        cGameObject* old = swapper->GetParent();
        ASSERT_EQ(old, Content());
        const bool onA = changer->GetCurrentScene() == "menus/page_a";
        changer->Properties().SetByName("current_scene", onA ? "#other" : "menus/page_a");
        // The old content is out of the tree, still whole, and goes later.
        EXPECT_EQ(old->GetParent(), nullptr);
        EXPECT_TRUE(old->IsMarkedForDeletion());
        EXPECT_EQ(old->FindChild("swapper"), swapper);
        ++swaps;
        BindSwapper();
    }
    void BindSwapper() {
        cGameObject* content = Content();
        ASSERT_NE(content, nullptr);
        cGameObject* swapper = content->FindChild("swapper");
        ASSERT_NE(swapper, nullptr);
        swapper->BindEvent("on_tick", MakeDelegate(this, &SubsceneTest::OnTick));
    }

    test::TempDir m_dir;
    test::ScopedCurrentDir m_cwd{m_dir.Path()};
    std::unique_ptr<test::LogCapture> m_log;
    cSceneManager* manager = nullptr;
    cGameObject* m_host = nullptr;
    cGameSubsceneChanger* changer = nullptr;
    cGameSubscene* sub = nullptr;
    int swaps = 0;
};

TEST_F(SubsceneTest, ASubsceneBuildsTheNodesChildrenAndReportsFailures) {
    // Built from the host scene: "c" needs a shader, "b" has no type.
    EXPECT_EQ(ChildNames(sub), (std::vector<std::string>{"a", "d"}));
    const cGameObject* d = sub->FindChild("d");
    EXPECT_FALSE(d->IsVisible());
    EXPECT_FALSE(d->IsEnabled());
    EXPECT_EQ(m_log->Count("source\\impl\\cGameSubscene(34): Error: Parent: sub"), 1);
    EXPECT_EQ(m_log->Count("source\\impl\\cGameSubscene(35): Error: Create object failed: b, nosuch"), 1);

    // Every write adds the children again.
    sub->Properties().SetByName("scene", "menus/panel");
    EXPECT_EQ(ChildNames(sub), (std::vector<std::string>{"a", "d", "a", "d"}));

    // A whole resource means its root; what resolves to nothing is reported.
    sub->Properties().SetByName("scene", "menus");
    EXPECT_EQ(ChildNames(sub).size(), 7u);
    for (const char* missing : {"nothere", "menus/nothere", "nothere/panel"}) {
        m_log->Clear();
        sub->Properties().SetByName("scene", missing);
        EXPECT_EQ(m_log->Count(std::string("cGameSubscene(48): Error: missing subscene: ") + missing +
                               " in object: sub"),
                  1)
            << missing;
        EXPECT_EQ(ChildNames(sub).size(), 7u);
    }
}

TEST_F(SubsceneTest, ASceneThatHoldsItselfIsBuiltOnceAndNamed) {
    struct Case {
        const char* scene;
        const char* line;
    } const cases[] = {
        {"selfish", "Scene \"selfish\" holds itself (\"selfish\" -> \"selfish\"); not built again in object: me"},
        {"deep", "Scene \"deep/part\" holds itself (\"deep/part\" -> \"deep/part\"); not built again in object: again"},
        {"ping", "Scene \"ping\" holds itself (\"ping\" -> \"pong\" -> \"ping\"); not built again in object: to_ping"},
    };
    for (const Case& c : cases) {
        m_log->Clear();
        cResourcePtr<cSceneResource> scene(c.scene);
        ASSERT_TRUE(scene && scene->GetRoot()) << c.scene;
        cGameObject* built = CreateObjectFromNode(scene->GetRoot(), manager->GetRoot());
        ASSERT_NE(built, nullptr) << c.scene;
        EXPECT_EQ(m_log->Count(c.line), 1) << c.scene << testing::PrintToString(m_log->lines);
        EXPECT_EQ(m_log->Count("holds itself"), 1) << c.scene;
        built->MarkForDeletion();
    }
    // Nothing stays marked as being built: the same scenes build again, and
    // a subscene of a scene not in a cycle is untouched.
    m_log->Clear();
    cResourcePtr<cSceneResource> selfish("selfish");
    cGameObject* again = CreateObjectFromNode(selfish->GetRoot(), manager->GetRoot());
    EXPECT_EQ(ChildNames(again), (std::vector<std::string>{"a", "me"}));
    EXPECT_TRUE(again->FindChild("me")->GetChildren().empty());
    EXPECT_EQ(m_log->Count("holds itself"), 1);
    again->MarkForDeletion();
    manager->Update(0.0f);
}

TEST_F(SubsceneTest, AChangerShowsOneSceneAtATime) {
    // The default scene is shown once built, at the changer's own origin.
    cGameObject* first = Content();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(changer->Properties().GetString("current_scene"), "menus/page_a");
    EXPECT_EQ(ChildNames(first), NodeChildNames("menus/page_a"));

    // The same text again changes nothing.
    changer->Properties().SetByName("current_scene", "menus/page_a");
    EXPECT_EQ(Content(), first);

    // "#" names a property that holds the scene; the text is kept as written.
    changer->Properties().SetByName("current_scene", "#other");
    cGameObject* second = Content();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(ChildNames(second), NodeChildNames("menus/page_b"));
    EXPECT_EQ(ChildNames(second->FindChild("x")), std::vector<std::string>{"y"});
    EXPECT_EQ(second->GetTransform().GetLocalMatrix().m41, 0.0f);
    EXPECT_EQ(changer->Properties().GetString("current_scene"), "#other");
    EXPECT_EQ(ChildNames(changer), std::vector<std::string>{cGameSubsceneChanger::kContentName});

    // A scene that resolves to nothing leaves the changer empty, silently.
    m_log->Clear();
    changer->Properties().SetByName("current_scene", "menus/nothere");
    EXPECT_EQ(Content(), nullptr);
    EXPECT_TRUE(changer->GetChildren().empty());
    EXPECT_EQ(m_log->Count("Error"), 0);
    // The contents taken out go at the next update.
    EXPECT_EQ(manager->GetPendingReparentCount(), 2u);
    manager->Update(0.0f);
    EXPECT_EQ(manager->GetPendingReparentCount(), 0u);
}

TEST_F(SubsceneTest, AChangerSwapsFromAHandlerInsideItsOwnContent) {
    BindSwapper();
    for (int frame = 0; frame < 40; ++frame) {
        manager->Update(0.016f);
        ASSERT_EQ(swaps, frame + 1);
        const bool onA = changer->GetCurrentScene() == "menus/page_a";
        ASSERT_EQ(ChildNames(Content()), NodeChildNames(onA ? "menus/page_a" : "menus/page_b"));
        ASSERT_EQ(changer->GetChildren().size(), 1u);
    }
    // Several swaps in one update leave one content, the last one asked for.
    changer->Properties().SetByName("current_scene", "menus/page_b");
    changer->Properties().SetByName("current_scene", "menus/panel");
    EXPECT_EQ(ChildNames(changer), std::vector<std::string>{cGameSubsceneChanger::kContentName});
    // Built as a scene file's node is: "b" has no type, "c" needs a shader.
    EXPECT_EQ(ChildNames(Content()), (std::vector<std::string>{"a", "d"}));
    // The contents still waiting go with the manager.
}

} // namespace
