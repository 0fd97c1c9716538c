#pragma once
// The game panel of PanelFixture with what playing a level needs of it: a
// material page (three buttons and the bonus button, the page's two clocks
// and the one on tab 4), a worker page (two buttons, one clock), a building
// page 6 with its rows "buy", "building" and "special" and its information
// objects, and the five action popup scenes. Each clock's "build" lasts
// 1 s and its "hide" kHideLength.
#include <string>

#include "game/ui/DeliveryPages.h"
#include "tests/game/ui/PanelFixture.h"

namespace play_test {

constexpr float kHideLength = 0.25f;

inline std::string Clock(const std::string& name) {
    return "<geometry name=\"" + name + "\" model=\"m.medal\" motion=\"m.still\" visible=\"0\">" +
           ui_test::Motions({{"build", 1.0f}, {"hide", kHideLength}}) + "</geometry>";
}
// A button that sells a delivery: its amount in "lot", its price in "price".
inline std::string SaleButton(const std::string& name, float x) {
    return "<button name=\"" + name + "\" model=\"m.bbtn\" collision=\"m.bbtn\"" + ui_test::At(x, 2) + ">" +
           ui_test::Text("lot", 0, 0) + ui_test::Text("price", 0, 10) + "</button>";
}
inline std::string Action(const std::string& name, float x) {
    return "<button name=\"" + name + "\" model=\"m.bbtn\" collision=\"m.bbtn\"" + ui_test::At(x, 2) + "/>";
}

inline std::string PlayInterface() {
    using ui_test::At;
    using ui_test::Text;
    std::string s = ui_test::InterfaceScene();
    // Each page of the plain panel scene, as that scene writes it, gives way here.
    auto replace = [&s](const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the panel scene has no " << from;
            return;
        }
        s.replace(at, from.size(), to);
    };
    replace("<object name=\"page_4\"><object name=\"material_big_icon\">" + Text("material", 100, 24) +
                "</object><object name=\"no_material\"/></object>",
            "<material_page name=\"page_4\"" + At(0, 12) + ">" + SaleButton("material_button_0", 2) +
                SaleButton("material_button_1", 26) + SaleButton("material_button_2", 50) +
                SaleButton("material_button_bonus", 74) + Clock("build_progress") + Clock("clock_big") +
                "<object name=\"material_big_icon\">" + Text("material", 100, 24) + "</object></material_page>");
    replace("<object name=\"page_5\"><object name=\"worker_big_icon\">" + Text("worker", 100, 24) + "</object></object>",
            "<worker_page name=\"page_5\"" + At(0, 12) + ">" + SaleButton("worker_button_0", 2) +
                SaleButton("worker_button_1", 26) + Clock("build_progress") + "</worker_page>");
    replace("<object name=\"page_6\"" + At(0, 12) + "><object name=\"special\">" +
                ui_test::BuildButton("cb_snowboard", 2) + "</object></object>",
            "<object name=\"page_6\"" + At(0, 12) + "><object name=\"buy\">" + Action("buy", 2) +
                "</object><object name=\"building\">" + Action("upgrade", 2) + Action("sell", 26) +
                Action("remove", 50) + "</object><object name=\"special\">" + ui_test::BuildButton("cb_snowboard", 2) +
                "</object><object name=\"hotel_info\"/><object name=\"rating_info\"/><object name=\"income_info\"/>"
                "<object name=\"support_info\"/><object name=\"spec_info\"/></object>");
    replace("<object name=\"back_4\">", "<object name=\"back_4\">" + Clock("clock"));
    return s;
}

// The action popups' scenes; the upgrade popup lacks "no_worker" unless asked.
inline std::string PopupScene(const std::string& root, const std::string& texts) {
    return "<" + root + "><object name=\"hotel_button_popup\"><geometry name=\"bbox\" model=\"m.line\"/>" + texts +
           "</object></" + root + ">";
}

} // namespace play_test

class PlayFixture : public PanelFixture {
protected:
    void SetUp() override {
        // The scene files go in before the panel fixture opens the folder.
        using ui_test::Text;
        test::MakeDirs(m_dir / "data");
        const std::string cost = Text("cost", 0, 0);
        for (const char* scene : {"buy_popup", "sell_popup", "demolish_popup"})
            test::WriteFile(m_dir / ("data/" + std::string(scene) + ".rscene"), play_test::PopupScene(scene, cost));
        test::WriteFile(m_dir / "data/repair_popup.rscene",
                        play_test::PopupScene("repair_popup", Text("w", 0, 0) + Text("m", 40, 0)));
        test::WriteFile(m_dir / "data/upgrade_popup.rscene",
                        play_test::PopupScene("upgrade_popup", Text("m", 0, 0) + Text("w", 40, 0) +
                                                                   "<object name=\"no_material\"/>" + UpgradeExtras()));
        WriteMoreScenes();
        PanelFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (int font : {29, 31}) // a cost the player can and cannot pay
            cTextRenderer::Instance()->Text().AddFont(font, "fx");
    }
    // Scene files a test adds to the game folder.
    virtual void WriteMoreScenes() {}
    std::string InterfaceText() const override { return play_test::PlayInterface(); }
    // What the upgrade popup's scene adds to "m", "w" and "no_material".
    virtual std::string UpgradeExtras() const { return "<object name=\"no_worker\"/>"; }

    cMaterialPage* MaterialPage() const { return dynamic_cast<cMaterialPage*>(Obj("page_4")); }
    cWorkerPage* WorkerPage() const { return dynamic_cast<cWorkerPage*>(Obj("page_5")); }
};
