// The icon switcher built from a scene: its logos, its wrap-around steps
// through "prev" and "next", and the "logo" property; a switcher without
// logos steps nowhere.
#include <string>
#include <vector>

#include "engine/resources/Resource.h"
#include "engine/scene/SceneResource.h"
#include "game/ui/IconSwitcher.h"
#include "tests/engine/scene/DrawFixture.h"

namespace {

const char kSwitchers[] = R"(<switchers>
  <icon_switcher name="three">
    <object name="logo_1"/><object name="logo_2"/><object name="logo_3"/>
    <object name="logo_5"/>
    <object name="prev"/><object name="next"/>
  </icon_switcher>
  <icon_switcher name="empty"><object name="prev"/><object name="next"/></icon_switcher>
</switchers>)";

class IconSwitcherTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        RegisterObjectType(cIconSwitcher::kTypeName, &cIconSwitcher::Create);
        test::MakeDirs(m_dir / "data");
        test::WriteFile(m_dir / "data/switchers.rscene", kSwitchers);
        Open("mesh unused\nquad 0 0 1 1\n");
        cResourcePtr<cSceneResource> scene("switchers");
        ASSERT_TRUE(scene && scene->GetRoot());
        root = new cGameObject("switchers", camera);
        root->BuildFromNode(scene->GetRoot());
    }

    cIconSwitcher* Switcher(const std::string& name) {
        return dynamic_cast<cIconSwitcher*>(root->FindChild(name));
    }
    // Which logos show, as their numbers.
    static std::vector<int> Shown(cIconSwitcher* s) {
        std::vector<int> shown;
        for (int i = 1; i <= 5; ++i)
            if (cGameObject* logo = s->FindChild("logo_" + std::to_string(i)); logo && logo->IsVisible())
                shown.push_back(i);
        return shown;
    }

    cGameObject* root = nullptr;
};

TEST_F(IconSwitcherTest, ButtonsStepThroughTheLogosAndWrapBothWays) {
    cIconSwitcher* s = Switcher("three");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLogoCount(), 3) << "numbering stops at the first gap";
    EXPECT_EQ(s->GetIndex(), 0);
    EXPECT_EQ(Shown(s), (std::vector<int>{1, 5})) << "logo_5 is no logo of the switcher and stays as built";

    struct sStep {
        const char* button; // "prev", "next", or a value for "logo"
        int index;
        std::vector<int> shown;
    };
    const sStep steps[] = {
        {"prev", 2, {3, 5}}, // back from the first wraps to the last
        {"next", 0, {1, 5}}, // forward from the last wraps to the first
        {"next", 1, {2, 5}},
        {"7", 7, {5}},       // outside the list: every logo hidden, the value kept
        {"prev", 6, {5}},
        {"1", 1, {2, 5}},
        {"prev", 0, {1, 5}},
    };
    for (const sStep& step : steps) {
        SCOPED_TRACE(step.button);
        const std::string what = step.button;
        if (what == "prev" || what == "next")
            s->FindChild(what)->FireEvent("on_click");
        else
            s->Properties().SetByName("logo", what);
        EXPECT_EQ(s->GetIndex(), step.index);
        EXPECT_EQ(s->Properties().GetString("logo"), std::to_string(step.index));
        EXPECT_EQ(Shown(s), step.shown);
    }
}

TEST_F(IconSwitcherTest, WithoutLogosTheButtonsChangeNothing) {
    cIconSwitcher* s = Switcher("empty");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLogoCount(), 0);
    EXPECT_TRUE(m_log->Contains("has no \"logo_1\" child"));
    for (const char* button : {"next", "prev", "next"})
        s->FindChild(button)->FireEvent("on_click");
    EXPECT_EQ(s->GetIndex(), 0);
    EXPECT_EQ(s->Properties().GetString("logo"), "0");
}

} // namespace
