/*
 * Builds the hover popups of the build buttons and the text hints of the page tabs.
 * CreateBuildButtonPopups walks a table of pages, makes a popup for each button found through that
 * row's factory and hands it to the hint manager. A popup looks up its catalogue kind and takes
 * its figures while it is constructed; showing it compares the needs with the current profile and
 * rewrites the info object. Popups of one class share a static pointer to the one shown last, and
 * that pointer decides who may hide the info object.
 */
#include "game/ui/BuildButtonPopups.h"

#include "engine/core/Log.h"
#include "engine/math/Matrix.h"
#include "framework/dialogs/HintManager.h"
#include "framework/dialogs/TextHintWindow.h"
#include "game/level/BuildingManager.h"
#include "game/progress/GameProfile.h"
#include "game/ui/PopupTexts.h"

namespace {

// Null both when there is no building manager yet and when the name is unknown, with the same
// warning, so callers test the result before reading figures.
const BuildingKind* FindCatalogueKind(const std::string& name) {
    const cBuildingManager* catalogue = cBuildingManager::InstanceIfCreated();
    const BuildingKind* kind = catalogue ? catalogue->FindKind(name) : nullptr;
    if (!kind)
        LOG_WARN("A build button names no building kind: %s\n", name.c_str());
    return kind;
}

// The need's text in the font that says whether the player has enough,
// with its mark shown when he has not.
void ShowNeed(cGameObject* text, cGameObject* mark, int32_t have, int32_t need) {
    // Having exactly enough counts as enough: 5 of 5 leaves the mark hidden, 4 of 5 shows it.
    const bool shortOf = have < need;
    popup_text::Show(mark, shortOf);
    popup_text::SetAffordFont(text, shortOf);
}

// One row ties the number N of "page_N" to the name prefix of its buttons, the child that serves
// as info object and the function that makes the popup.
struct sButtonPage {
    int page;
    const char* prefix;
    const char* info;
    cButtonPopup* (*make)(const std::string& kind, cGameObject* info, cGameObject* parent);
};

// A constructor's address cannot be taken, so this wrapper gives the popup classes one function
// signature the table can point to.
template <class Popup>
cButtonPopup* MakeButtonPopup(const std::string& kind, cGameObject* info, cGameObject* parent) {
    return new Popup(kind, info, parent);
}

const sButtonPage kButtonPages[] = {
    {0, "hotel_button_", "build_info", &MakeButtonPopup<cHotelButtonPopup>},
    {1, "raiting_button_", "rating_info", &MakeButtonPopup<cRatingButtonPopup>},
    {2, "income_button_", "income_info", &MakeButtonPopup<cIncomeButtonPopup>},
};

} // namespace

cUpgradeInfoWindow::cUpgradeInfoWindow(const std::string& kindName, const std::string& sceneName,
                                       cGameObject* parent)
    : cHintWindow(kindName, parent), m_kind(FindCatalogueKind(kindName)) {
    BuildFromScene(sceneName);
    cGameObject* back = FindChild("back");
    popup_text::SetId(back ? back->FindChild("name") : nullptr, kindName);
    m_materials = back ? back->FindByPath("m") : nullptr;
    m_workers = back ? back->FindByPath("w") : nullptr;
    m_noMaterial = back ? back->FindChild("no_material") : nullptr;
    m_noWorker = back ? back->FindChild("no_worker") : nullptr;
    // The needs are copied once here, and ShowNextTo compares these copies instead of asking the
    // kind again.
    m_materialNeed = m_kind ? m_kind->materials : 0;
    m_workerNeed = m_kind ? m_kind->worker : 0;
    popup_text::SetInt(m_materials, m_materialNeed);
    popup_text::SetInt(m_workers, m_workerNeed);
    SetPlacement(1);
    SetOffset(cVector3(0.0f, kOffsetY, 0.0f));
    GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, kDepth));
}

// The comparison is redone at every showing because the player's stock changes in between. Without
// a profile he counts as having 0, so a need above 0 is marked as short.
void cUpgradeInfoWindow::ShowNextTo(cGameObject* target) {
    cHintWindow::ShowNextTo(target);
    const cGameProfile* profile = cGameProfile::s_current;
    // The workers the player has, busy or not, count.
    ShowNeed(m_workers, m_noWorker, profile ? profile->m_workers : 0, m_workerNeed);
    ShowNeed(m_materials, m_noMaterial, profile ? profile->m_materials : 0, m_materialNeed);
}

// The popup stores the address of its class's static pointer and dereferences it unchecked, so
// shown must not be null and must outlive the popup.
cButtonPopup::cButtonPopup(const std::string& kindName, cGameObject* info, cGameObject* parent, cButtonPopup** shown)
    : cUpgradeInfoWindow(kindName, kSceneName, parent), m_info(info), m_shown(shown) {
    popup_text::Show(m_info, false);
}

cButtonPopup::~cButtonPopup() {
    // Left in place, the pointer would dangle, and a later popup allocated at the same address
    // could pass for the one shown.
    if (*m_shown == this)
        *m_shown = nullptr;
}

void cButtonPopup::ShowNextTo(cGameObject* target) {
    cUpgradeInfoWindow::ShowNextTo(target);
    // The texts are written before the info object becomes visible, so the figures of the previous
    // popup don't appear under the new one.
    popup_text::SetId(InfoChild("name"), GetName());
    FillInfo();
    popup_text::Show(m_info, true);
    *m_shown = this;
}

void cButtonPopup::FadeOut() {
    cUpgradeInfoWindow::FadeOut();
    // With A shown and then B, A's late fade finds B here and returns; B's own fade then hides the
    // info object and clears the pointer.
    if (*m_shown != this)
        return;
    popup_text::Show(m_info, false);
    *m_shown = nullptr;
}

// One pointer per class instead of one in the base: a hotel popup coming up doesn't take the info
// object from a rating or income popup. Null means that none is shown.
cButtonPopup* cHotelButtonPopup::s_shown = nullptr;
cButtonPopup* cIncomeButtonPopup::s_shown = nullptr;
cButtonPopup* cRatingButtonPopup::s_shown = nullptr;

cHotelButtonPopup::cHotelButtonPopup(const std::string& kindName, cGameObject* info, cGameObject* parent)
    : cButtonPopup(kindName, info, parent, &s_shown) {
    if (const BuildingKind* kind = GetKind()) {
        const int people = kind->GetInt("max_people", 0);
        // Widened before the multiplication: 50000 x 50000 is 2500000000, more than a 32-bit int
        // holds. Without a kind both texts stay empty.
        m_incomeText = std::to_string(static_cast<int64_t>(kind->GetInt("income_0", 0)) * people);
        m_touristText = std::to_string(people);
    }
}

void cHotelButtonPopup::FillInfo() {
    popup_text::Set(InfoChild("income"), m_incomeText);
    popup_text::Set(InfoChild("tourist"), m_touristText);
}

cIncomeButtonPopup::cIncomeButtonPopup(const std::string& kindName, cGameObject* info, cGameObject* parent)
    : cButtonPopup(kindName, info, parent, &s_shown) {
    if (const BuildingKind* kind = GetKind())
        m_income = kind->income;
}

// Without a kind the text is empty, since the default 0 would read as a real income.
void cIncomeButtonPopup::FillInfo() { popup_text::Set(InfoChild("income"), GetKind() ? std::to_string(m_income) : ""); }

cRatingButtonPopup::cRatingButtonPopup(const std::string& kindName, cGameObject* info, cGameObject* parent)
    : cButtonPopup(kindName, info, parent, &s_shown) {
    if (const BuildingKind* kind = GetKind())
        m_people = kind->GetInt("people", 1);
}

// The member starts at 1, so without this test an unknown kind would show a yield of 1.
void cRatingButtonPopup::FillInfo() { popup_text::Set(InfoChild("bag"), GetKind() ? std::to_string(m_people) : ""); }

void CreateBuildButtonPopups(cGameObject* panel, cHintManager* hints) {
    if (!panel || !hints)
        return;
    for (const sButtonPage& entry : kButtonPages) {
        cGameObject* page = panel->FindChild("page_" + std::to_string(entry.page));
        if (!page)
            continue;
        // May be null; the popups are made all the same, and InfoChild then returns null for them.
        cGameObject* info = page->FindChild(entry.info);
        std::vector<cGameObject*> buttons;
        page->FindNumbered(buttons, entry.prefix, 0);
        for (cGameObject* button : buttons)
            hints->AddObjectHint(button, cHintWindowRef{entry.make(button->GetName(), info, hints), nullptr});
    }
    std::vector<cGameObject*> tabs;
    panel->FindNumbered(tabs, "button_", 0);
    for (cGameObject* tab : tabs) {
        // Cuts the 7 characters of "button_" off the name: "button_2" leaves "2" and gives the key
        // "panel\tabs\tab_2".
        const std::string key = "panel\\tabs\\tab_" + tab->GetName().substr(std::string("button_").size());
        auto* hint = new cTextHintWindow(tab->GetName() + "_hint", hints, "hint", key);
        // Above its tab and never over it: the player reads the tab it names.
        hint->SetPlacement(1);
        hint->SetSkipOverlapTest(false);
        hints->AddObjectHint(tab, cHintWindowRef{hint, nullptr});
    }
}
