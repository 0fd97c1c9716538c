#pragma once
#include <string>

#include "engine/scene/GameGeometry.h"

// The page object types of the game panel's scene. The panel shows a page's
// tab (its button and back) only while the page has something to offer.
//
// Main thread only.
class cPanelPage : public cGameGeometry {
public:
    cPanelPage(const std::string& name, cGameObject* parent) : cGameGeometry(name, parent) {}
    // Brings the page in line with the player's means and the level.
    virtual void Refresh() {}
    // A new level or a restart.
    virtual void ResetForLevel() {}
    bool HasItems() const { return m_hasItems; }

protected:
    bool m_hasItems = true;
};

// "construction_page": a plain page. It offers what it shows: a tab that
// opened an empty page would only puzzle the player, so the page has items
// while a child shows that is neither an information group (a name ending
// in "_info", filled by the building page) nor marked ignore="true".
class cConstructionPage : public cPanelPage {
public:
    using cPanelPage::cPanelPage;
    const char* GetTypeName() const override { return "construction_page"; }
    void Refresh() override;
    static cGameObject* Create(const std::string& name, cGameObject* parent);
};

// "building_page": a page of build buttons named after catalogue kinds.
// Every child without the property ignore="true" counts as a build button:
// ready ones show enabled, ones the player cannot afford show greyed
// (disabled), kinds the level does not offer are hidden along with their
// "lock"-less look; the page has items while one button shows. A click on
// a build button starts placing its kind; a second click on the pressed
// button leaves build mode.
class cBuildingPage : public cPanelPage {
public:
    using cPanelPage::cPanelPage;
    const char* GetTypeName() const override { return "building_page"; }
    void OnCreated() override;
    void Refresh() override;
    void OnBuildButtonClick(cGameObject* button);
    static cGameObject* Create(const std::string& name, cGameObject* parent);
};

// Registers the panel's page types with the scene manager.
void RegisterPanelPageTypes();
