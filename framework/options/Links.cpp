/*
 * Builds the game's short links from one setting and ties screen buttons to them. A more-games
 * click is reported first and then opens its link by id, while a newsletter click is only
 * reported. The link table and the button binder are separate singletons; the binder reaches the
 * table only at the moment of a click.
 */
#include "framework/options/Links.h"

#include "engine/core/Config.h"
#include "engine/core/ShellOpen.h"
#include "engine/scene/GameForm.h"
#include "framework/reporting/ReportingAPI.h"

// The short name is read once, when the table is made: a later change of
// the setting leaves the links alone.
cLinks::cLinks() : m_shortName(cConfig::Instance()->GetString(cConfig::kShortName)) { BuildLinks(m_shortName); }

cLinks::~cLinks() = default;

// With the short name "abc" the entries end in "abc-More" and "abc-Rate". m_shortName is not
// touched, so GetShortName keeps its value even after a call with another name.
void cLinks::BuildLinks(const std::string& shortName) {
    m_links[kMoreGames] = std::string(kShortenerBase) + shortName + "-More";
    m_links[kRate] = std::string(kShortenerBase) + shortName + "-Rate";
}

void cLinks::Open(int id) { OpenWithShell(m_links[id]); }

const std::string& cLinks::GetShortName() { return Instance()->m_shortName; }

void OpenUrl(const std::string& target) { OpenWithShell(target); }

cMoreGames::cMoreGames() { SingletoneBase::MoveToEnd(this); }

cMoreGames::~cMoreGames() = default;

void cMoreGames::BindButtons(cGameForm* form) {
    // Needed for the direct bind below; BindNewsletter checks for itself because it can be called
    // alone.
    if (!form)
        return;
    BindNewsletter(form);
    form->FindDescendantAndBind("more_games", "on_click", MakeDelegate(this, &cMoreGames::OnMoreGamesClick));
}

void cMoreGames::BindNewsletter(cGameForm* form) {
    if (form)
        form->FindDescendantAndBind("newsletter_link", "on_click", MakeDelegate(this, &cMoreGames::OnNewsletterClick));
}

void cMoreGames::OnMoreGamesClick(cGameObject*) {
    ReportingAPI::Instance()->Report(kMoreGamesToken, nullptr);
    cLinks::Instance()->Open(cLinks::kMoreGames);
}

void cMoreGames::OnNewsletterClick(cGameObject*) {
    ReportingAPI::Instance()->ReportByName(kNewsletterEvent, std::string(), std::string());
}
