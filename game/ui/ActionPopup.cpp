/*
 * Builds the popups for buying, demolishing, selling, repairing and upgrading, and fills in their
 * numbers. Each Init function builds its own scene and then looks up the objects its setters write
 * to; a setter skips an object that is null, so one class serves these different layouts. Costs
 * are compared with the current profile's stock to pick the font. cOwnedActionPopup refers to a
 * popup by handle and passes the same setters on while it exists.
 */
#include "game/ui/ActionPopup.h"

#include <string>

#include "engine/math/Matrix.h"
#include "engine/scene/ObjectHandles.h"
#include "game/progress/GameProfile.h"

namespace {

constexpr float kActionDepth = -1250.0f;
constexpr float kRepairDepth = -1200.0f;

// With no profile the stock counts as 0 here and in the two functions below, so any cost above 0
// is shown as unpayable.
int ProfileMoney() {
    return cGameProfile::s_current ? cGameProfile::s_current->m_money : 0;
}
int ProfileMaterials() {
    return cGameProfile::s_current ? cGameProfile::s_current->m_materials : 0;
}
int ProfileWorkers() {
    return cGameProfile::s_current ? cGameProfile::s_current->m_workers : 0;
}

void WriteNumber(cGameObject* text, int value) {
    if (text)
        text->Properties().SetByName("text", std::to_string(value));
}

// The number in the font that says whether the player has enough.
void WriteCost(cGameObject* text, int cost, int stock) {
    if (!text)
        return;
    // Having exactly the cost is enough: a stock of 50 for a cost of 50 takes the payable font, 49
    // the other.
    const int font = stock < cost ? cBuildingActionPopup::kUnpayableFont : cBuildingActionPopup::kPayableFont;
    text->Properties().SetByName("font_id", std::to_string(font));
    WriteNumber(text, cost);
}

} // namespace

cBuildingActionPopup::cBuildingActionPopup(const std::string& formName, cGameObject* parent)
    : cHintWindow(formName, parent) {}

// The steps the Init functions share. They can look up their texts only after this returns,
// because the children come from the scene built here. The popup starts hidden.
cBuildingActionPopup* cBuildingActionPopup::Make(const std::string& formName, cGameObject* parent,
                                                 const char* scene, float depth) {
    auto* popup = new cBuildingActionPopup(formName, parent);
    popup->GetTransform().SetLocalMatrix(MatrixTranslation(0.0f, 0.0f, depth));
    popup->BuildFromScene(scene);
    popup->SetVisible(false);
    return popup;
}

cBuildingActionPopup* cBuildingActionPopup::InitBuy(const std::string& formName, cGameObject* parent) {
    cBuildingActionPopup* popup = Make(formName, parent, "buy_popup", kActionDepth);
    // Both members point to the same text, so SetMoneyCost() and SetValueText() overwrite each
    // other's number; only the former sets the font.
    popup->m_valueText = popup->m_cost = popup->FindByPath("hotel_button_popup/cost");
    return popup;
}

cBuildingActionPopup* cBuildingActionPopup::InitDemolish(const std::string& formName, cGameObject* parent) {
    cBuildingActionPopup* popup = Make(formName, parent, "demolish_popup", kActionDepth);
    popup->m_valueText = popup->m_cost = popup->FindByPath("hotel_button_popup/cost");
    return popup;
}

cBuildingActionPopup* cBuildingActionPopup::InitSell(const std::string& formName, cGameObject* parent) {
    cBuildingActionPopup* popup = Make(formName, parent, "sell_popup", kActionDepth);
    popup->m_valueText = popup->m_cost = popup->FindByPath("hotel_button_popup/cost");
    return popup;
}

cBuildingActionPopup* cBuildingActionPopup::InitRepair(const std::string& formName, cGameObject* parent) {
    cBuildingActionPopup* popup = Make(formName, parent, "repair_popup", kRepairDepth);
    // Here the plain value is the number of workers, written without a comparison with the stock.
    popup->m_valueText = popup->m_workers = popup->FindByPath("hotel_button_popup/w");
    popup->m_materials = popup->FindByPath("hotel_button_popup/m");
    return popup;
}

cBuildingActionPopup* cBuildingActionPopup::InitUpgrade(const std::string& formName, cGameObject* parent) {
    cBuildingActionPopup* popup = Make(formName, parent, "upgrade_popup", kActionDepth);
    popup->m_materials = popup->FindByPath("hotel_button_popup/m");
    popup->m_workers = popup->FindByPath("hotel_button_popup/w");
    // The upgrade setters need these two as well as the numbers, and write nothing when their pair
    // is incomplete.
    popup->m_noMaterial = popup->FindByPath("hotel_button_popup/no_material");
    popup->m_noWorker = popup->FindByPath("hotel_button_popup/no_worker");
    return popup;
}

void cBuildingActionPopup::SetMoneyCost(int amount) {
    WriteCost(m_cost, amount, ProfileMoney());
}

void cBuildingActionPopup::SetMaterialCost(int materials) {
    WriteCost(m_materials, materials, ProfileMaterials());
}

void cBuildingActionPopup::SetUpgradeMaterials(int materials) {
    if (!m_materials || !m_noMaterial)
        return;
    WriteCost(m_materials, materials, ProfileMaterials());
    // Follows the same test as the font: 3 in stock for a cost of 4 shows the object, 4 in stock
    // hides it.
    m_noMaterial->SetVisible(ProfileMaterials() < materials);
}

void cBuildingActionPopup::SetUpgradeWorkers(int workers) {
    if (!m_workers || !m_noWorker)
        return;
    WriteCost(m_workers, workers, ProfileWorkers());
    m_noWorker->SetVisible(ProfileWorkers() < workers);
}

void cBuildingActionPopup::SetValueText(int value) {
    WriteNumber(m_valueText, value);
}

// Keeps a handle rather than the pointer, so the popup may be deleted elsewhere while this owner
// lives.
cOwnedActionPopup::cOwnedActionPopup(cBuildingActionPopup* popup) : m_handle(ObjectHandles::Get(popup)) {}

// The popup is marked for deletion, not deleted on the spot; one that is already gone is left
// alone.
cOwnedActionPopup::~cOwnedActionPopup() {
    if (cBuildingActionPopup* popup = Get())
        popup->MarkForDeletion();
}

// Looks the popup up again on each call, so callers must test for null and should not store the
// result.
cBuildingActionPopup* cOwnedActionPopup::Get() const {
    return dynamic_cast<cBuildingActionPopup*>(ObjectHandles::Find(m_handle));
}

// Like the setters below, this does nothing once the popup is gone.
void cOwnedActionPopup::SetMoneyCost(int amount) {
    if (cBuildingActionPopup* popup = Get())
        popup->SetMoneyCost(amount);
}
void cOwnedActionPopup::SetMaterialCost(int materials) {
    if (cBuildingActionPopup* popup = Get())
        popup->SetMaterialCost(materials);
}
void cOwnedActionPopup::SetUpgradeMaterials(int materials) {
    if (cBuildingActionPopup* popup = Get())
        popup->SetUpgradeMaterials(materials);
}
void cOwnedActionPopup::SetUpgradeWorkers(int workers) {
    if (cBuildingActionPopup* popup = Get())
        popup->SetUpgradeWorkers(workers);
}
void cOwnedActionPopup::SetValueText(int value) {
    if (cBuildingActionPopup* popup = Get())
        popup->SetValueText(value);
}
