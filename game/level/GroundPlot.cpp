/*
 * Sells a plot in two stages: Buy checks the money, sets m_bought, starts the "buy" animations and
 * takes the price, and Update then waits until neither animation plays before it takes the plot
 * off its level, with m_cleared guarding against a second removal.
 */
#include "game/level/GroundPlot.h"

#include "engine/core/Log.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"

cBuilding* cGroundBuilding::Create(const std::string&, cGameObject* owner) { return new cGroundBuilding(owner); }

void cGroundBuilding::OnCreated() {
    cBuilding::OnCreated();
    if (FindChild("parent"))
        if (cGameObject* sfx = FindByPath("parent/sfx"))
            sfx->SetVisible(false);
    SetOwned(false);
    // No offer runs until an event makes one.
    m_offerClosed = true;
}

void cGroundBuilding::Update(float dt) {
    cBuilding::Update(dt);
    if (!m_bought || m_cleared || Motion().IsPlayingMotion("buy") || Animator().IsPlayingClip("buy"))
        return;
    // Once only: the plot leaves the grid and goes at its parent's next update.
    m_cleared = true;
    if (cGameLevel* level = GetLevel()) {
        level->RemoveBuilding(this);
    } else {
        // With no level to remove it, the plot hides and marks itself.
        SetVisible(false);
        MarkForDeletion();
    }
}

void cGroundBuilding::Buy() {
    const cGameSide& side = cGameSide::Get();
    if (m_bought)
        return;
    // Money equal to the price is enough: 500 buys a plot of 500. Refusing without a hud here is
    // also what lets the charge at the end use side.hud untested.
    if (!side.hud || side.hud->GetMoney() < GetSalePrice()) {
        LOG_WARN("The plot was not bought: its price %i is more than the money", GetSalePrice());
        return;
    }
    m_bought = true;
    Motion().Play("buy");
    Animator().PlayClip("buy");
    if (cGameLevel* level = GetLevel())
        level->PlaySound("money");
    if (GetSelected() == this)
        DeselectBuilding();
    if (side.panel) {
        side.panel->SetFrozen(false);
        side.panel->HideBuildingPage();
    }
    if (cGameObject* sign = GetSaleSign())
        sign->SetVisible(false);
    if (cGameObject* cost = GetCostDisplay())
        cost->SetVisible(false);
    side.hud->ChangeMoney(-GetSalePrice(), false);
}
