#pragma once
// The menus on the dialogs' 64 x 48 window (y up), with a "profile_menu"
// layout of that size: the list area "window_users" (64 x 28 at y 16) with
// two name rows, and below it the "create", "rename", "delete" and "ok"
// buttons side by side, each 16 x 10 with its caption as its first child.
// Profiles live in profiles/ of the game folder, save slots in SaveSlots/.
#include <string>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/XmlDocument.h"
#include "engine/scene/GameMenuItem.h"
#include "engine/scene/GameText.h"
#include "engine/text/TextManager.h"
#include "engine/scene/GameTextButton.h"
#include "framework/profile/ProfileDataRegistry.h"
#include "framework/profile/ProfileFormat.h"
#include "framework/profile/ProfileManager.h"
#include "tests/framework/dialogs/DialogFixture.h"
#include "tests/framework/profile/ProfileBytes.h"

namespace menus_test {

using namespace dialogs_test;
using Names = std::vector<std::u16string>;
using Files = std::vector<std::string>;

constexpr uint32_t kGameId = 10;

inline const char* const kMenuModels = R"(
collision area box 0 0 0 64 28 0

mesh row
quad 0 0 56 8

mesh mark
quad 0 0 4 4
)";

// Rows at y 32 and 20, buttons at y 2 (design points of the window).
constexpr sPoint kRow0{30, 36};
constexpr sPoint kRow1{30, 24};
constexpr sPoint kCreate{8, 7};
constexpr sPoint kRename{24, 7};
constexpr sPoint kDelete{40, 7};
constexpr sPoint kMenuOk{56, 7};

inline std::string MenuButton(const char* name, int x, const char* caption) {
    return std::string("<button name=\"") + name + R"(" model="m.btn" local="1 0 0 0 1 0 0 0 1 )" +
           std::to_string(x) + R"( -14 0"><text name=")" + name + R"(_label" model="m.btn" font_id="0" text_id=")" +
           caption + "\"/></button>";
}
inline std::string MenuRow(int n, int y) {
    return "<button_text name=\"user_text_" + std::to_string(n) +
           R"(" model="m.row" font_id="0" local="1 0 0 0 1 0 0 0 1 4 )" + std::to_string(y) + " 0\"/>";
}
// withRename false leaves the rename button out of the layout.
inline std::string MenuScene(bool withRename = true) {
    return R"(<profile_menu><object name="window_users" collision="m.area" local="1 0 0 0 1 0 0 0 1 0 16 0">)" +
           MenuRow(0, 16) + MenuRow(1, 4) + R"(<geometry name="mark" model="m.mark" local="1 0 0 0 1 0 0 0 1 0 24 0"/>)" +
           MenuButton("create", 0, "create") + (withRename ? MenuButton("rename", 16, "rename") : "") +
           MenuButton("delete", 32, "delete") + MenuButton("ok", 48, "ok") + "</object></profile_menu>";
}

class MenuFixture : public DialogFixture {
protected:
    void SetUp() override {
        m_extraModels = kMenuModels;
        // Before the fixture opens the folder, which lists what is there.
        test::MakeDirs(m_dir / "data");
        if (m_writeMenuScene)
            test::WriteFile(m_dir / "data/profile_menu.rscene", MenuScene(m_withRename));
        test::MakeDirs(m_dir / "profiles");
        DialogFixture::SetUp();
        if (HasFatalFailure())
            return;
        LoadTexts();
        MakeDialogs();
    }

    // The captions and questions the menus look up.
    static void LoadTexts() {
        cXmlDocument texts;
        const std::string xml = R"(<set><group name="default"><group name="default">
            <phrase name="rename" text="Rename"/><phrase name="delete_profile_title" text="Remove"/>
            <phrase name="delete_profile_text_0" text="Remove "/><phrase name="delete_profile_text_1" text="?"/>
            </group></group></set>)";
        cMemoryStream in(xml.data(), static_cast<uint32_t>(xml.size()));
        ASSERT_TRUE(texts.Load(in));
        TextManager::Instance()->LoadGroups(texts.GetRoot());
    }
    // What a text object of a dialog or menu shows.
    static std::u16string ShownText(cGameObject* parent, const char* path) {
        auto* text = dynamic_cast<cGameText*>(parent->FindByPath(path));
        return text ? text->GetTextVisual().GetText() : u"(none)";
    }

    // The profile manager over profiles/, as the program starts it.
    cProfileManager* StartProfiles() {
        cConfig::Instance()->SetString(cConfig::kEngineDirectory, m_dir / "profiles");
        cProfileDataRegistry::Instance()->SetDisplayModeApplier([] {});
        cProfileManager* profiles = cProfileManager::Instance();
        // As the game does: the new profile is filled, chosen and saved.
        profiles->SetOnProfileCreated([this, profiles](const std::u16string& name) {
            created.push_back(name);
            profiles->SelectProfile(name, true);
            profiles->GetCurrentProfile()->Save();
        });
        EXPECT_TRUE(profiles->Init([] { return std::make_unique<test::TestProfile>(); }, nullptr, kGameId, 0));
        return profiles;
    }
    static Names ProfileNames() {
        Names names;
        cProfileManager::Instance()->GetProfileNames(names);
        return names;
    }
    Files ProfileFiles() const { return test::ListDir(m_dir / "profiles"); }

    // Every text a list item shows, in list order.
    static Names Shown(const std::vector<cGameObject*>& items) {
        Names shown;
        for (cGameObject* item : items) {
            if (auto* row = dynamic_cast<cGameTextButton*>(item))
                shown.push_back(row->GetTextVisual().GetText());
            else if (auto* line = dynamic_cast<cGameMenuItem*>(item))
                shown.push_back(line->GetTextVisual().GetText());
            else
                shown.push_back(u"(not a text row)");
        }
        return shown;
    }
    static std::string Checked(cGameObject* item) {
        std::string checked;
        item->Properties().GetByName("checked", checked);
        return checked;
    }

    // Replaces what the edit box holds with text (Backspace over it first).
    void Retype(const std::string& text) {
        for (size_t i = GetEditBoxText().size(); i > 0; --i)
            Tap(kKeyBackspace);
        Type(text);
    }

    bool m_withRename = true;
    bool m_writeMenuScene = true;
    Names created;
};

} // namespace menus_test
