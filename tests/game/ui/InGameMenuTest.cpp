// The in-game menu's choices: each asks first, then fires its event.
#include "tests/game/ui/PanelFixture.h"

namespace {

class InGameMenuTest : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        if (HasFatalFailure())
            return;
        ShowPanel();
        menu = panel->GetMenu();
        ASSERT_NE(menu, nullptr);
        menu->SetConfirm([this](const cDelegatePtr& onYes) {
            ++asked;
            pendingYes = onYes;
        });
        for (const char* event : {"on_restart", "on_map", "on_main_menu"})
            menu->BindEvent(event, MakeDelegate(this, &InGameMenuTest::OnEvent));
        panel->OnMenuClick(nullptr);
        Steps(3);
        quests.Take();
    }
    void OnEvent(cGameObject*) {
        // Which event fired, and whether the menu had begun to close by then.
        events.push_back(menu->GetState() == cGameForm::kWorking ? "open" : "closing");
    }
    // The player answers the box: Yes runs the handler as the box does (with
    // no sender); No does nothing.
    void Answer(bool yes) {
        if (yes)
            InvokeDelegate(pendingYes, static_cast<cGameObject*>(nullptr));
        pendingYes.Reset();
    }
    cGameObject* Button(const char* name) const { return menu->FindByPath(std::string("window_options/") + name); }

    cInGameMenu* menu = nullptr;
    int asked = 0;
    cDelegatePtr pendingYes;
    std::vector<std::string> events;
};

TEST_F(InGameMenuTest, NoLeavesTheMenuOpenAndFiresNothing) {
    for (const char* button : {"restart", "map", "to_main_menu"}) {
        SCOPED_TRACE(button);
        Button(button)->FireEvent("on_click");
        Answer(false);
        Steps(2);
        EXPECT_TRUE(menu->IsVisible());
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(panel->IsBusy());
}

TEST_F(InGameMenuTest, YesFiresTheChoiceOnceInItsOrder) {
    struct sCase {
        const char* button;
        const char* closedWhenFired;
        bool hidesMarkers;
    };
    // Restart and map fire while the menu is still open, the main menu after it closed.
    const sCase cases[] = {{"restart", "open", false}, {"map", "open", true}, {"to_main_menu", "closing", true}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.button);
        events.clear();
        panel->OnMenuClick(nullptr);
        Steps(3);
        quests.Take();
        Button(c.button)->FireEvent("on_click");
        EXPECT_TRUE(events.empty()) << "nothing before the answer";
        Answer(true);
        EXPECT_EQ(events, std::vector<std::string>{c.closedWhenFired});
        EXPECT_EQ(quests.Take(), c.hidesMarkers ? std::vector<std::string>{"markers"} : std::vector<std::string>{});
        Steps(3);
        EXPECT_FALSE(menu->IsVisible());
    }
}

TEST_F(InGameMenuTest, CloseLeavesWithoutAnEvent) {
    Button("close")->FireEvent("on_click");
    Steps(3);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(panel->IsBusy());
}

// A window that closes on Escape's release, as the options window and the
// Yes/No box do.
class cClosesOnEscape : public cGameWindow {
public:
    using cGameWindow::cGameWindow;
    bool OnInput() override {
        if (cInputManager::Instance()->Keyboard().IsReleased(kKeyEscape) && GetState() == kWorking)
            Close();
        return cGameWindow::OnInput();
    }
};

TEST_F(InGameMenuTest, EscapeGoesBackToPlayButFirstClosesAWindowOverTheMenu) {
    ASSERT_EQ(menu->GetState(), cGameForm::kWorking);
    auto* over = new cClosesOnEscape("over", manager->GetFormParent());
    over->Show();
    Steps(3);
    ASSERT_EQ(over->GetState(), cGameForm::kWorking);
    TapKey(kKeyEscape);
    Steps(3);
    EXPECT_FALSE(over->IsVisible());
    EXPECT_TRUE(menu->IsVisible()) << "one Escape closes one window";
    TapKey(kKeyEscape);
    Steps(3);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(panel->IsBusy());
}

TEST_F(InGameMenuTest, OptionsShowsTheOptionsWindowWhenThereIsOne) {
    Button("options")->FireEvent("on_click"); // none set: nothing happens
    auto* options = new cGameForm("options", manager->GetCamera());
    menu->SetOptionsWindow(options);
    Button("options")->FireEvent("on_click");
    EXPECT_EQ(options->GetState(), cGameForm::kAppear);
}

} // namespace
