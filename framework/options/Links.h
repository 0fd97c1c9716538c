#pragma once
#include <map>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Singleton.h"

class cGameForm;
class cGameObject;

// The web addresses the game leads to, by link id, built once per run from
// the "short_name" setting: the shortener's address followed directly by
// the short name and the link's suffix. Every address, and every link a
// text or a file names, is opened through the safe shell open, which
// refuses anything but http, https and mailto with a log line.
// Main thread only.
class cLinks : public Singletone<cLinks> {
public:
    static constexpr int kMoreGames = 0;
    static constexpr int kRate = 2;
    static constexpr const char* kShortenerBase = "https://go.marrowby.example/";

    ~cLinks() override;

    // Fills the more-games and rating entries (replacing what they held).
    void BuildLinks(const std::string& shortName);
    // Opens the id's address; an id without one gets an empty entry, and
    // the empty address is refused by the shell open.
    void Open(int id);
    const std::map<int, std::string>& GetLinks() const { return m_links; }

    // "short_name" as the table read it when it was made.
    static const std::string& GetShortName();

private:
    friend class Singletone<cLinks>;
    cLinks();

    std::string m_shortName;
    std::map<int, std::string> m_links;
};

// Opens an address through the safe shell open (refused unless http,
// https or mailto).
void OpenUrl(const std::string& target);

// Binds the more-games and newsletter buttons of screens and reports their
// clicks. Lives until exit (moved to the end of the singleton registry).
class cMoreGames : public Singletone<cMoreGames> {
public:
    static constexpr int kMoreGamesToken = 1000010;
    static constexpr const char* kNewsletterEvent = "Thornlet_email_tapped";

    ~cMoreGames() override;

    // "newsletter_link" and "more_games" anywhere below the form; a missing
    // one is skipped, a null form binds nothing.
    void BindButtons(cGameForm* form);
    void BindNewsletter(cGameForm* form);
    // Kept for the caller; never invoked here.
    void SetResultHandler(const cDelegatePtr& handler) { m_resultHandler = handler; }
    const cDelegatePtr& GetResultHandler() const { return m_resultHandler; }

    void OnMoreGamesClick(cGameObject* sender);
    void OnNewsletterClick(cGameObject* sender);

private:
    friend class Singletone<cMoreGames>;
    cMoreGames();

    cDelegatePtr m_resultHandler;
};
