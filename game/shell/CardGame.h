#pragma once
#include <string>
#include <vector>

#include "game/shell/MiniGameWindow.h"

// The pair-matching mini-game that scripts open with show_game: face-down
// cards ("card_1N", "card_2N", "card_3N", numbered from 1) whose values are
// the "card" property of the child named like the card. The player turns
// two cards ("turn_1"); once every "turn_1" has ended they are compared:
// equal values remove both ("hide", with the "minigame_hide_sfx" effect
// each card carries), different ones turn back ("turn_2"). With no card
// left "win" plays and the window closes.
//
// Main thread only.
class cCardGame : public cMiniGameWindow {
public:
    static constexpr const char* kCardPrefixes[] = {"card_1", "card_2", "card_3"};

    cCardGame(const std::string& sceneName, cScriptInterface* script, const std::string& callback,
              cGameObject* parent);
    ~cCardGame() override;

    // Every card back in play ("start" plays); the cards' animations are
    // not undone.
    void Show() override;
    // A click turns the cards under the pointer that the attempt still
    // needs: at most two a pair, never the first one again.
    bool OnInput() override;

    const std::vector<cGameObject*>& GetCards() const { return m_cards; }
    cGameObject* GetFirstCard() const { return m_first; }
    cGameObject* GetSecondCard() const { return m_second; }
    bool IsPairChosen() const { return m_pairChosen; }
    // The card's value: the "card" property of its child of its own name
    // ("" when either is missing).
    static std::string ValueOf(cGameObject* card);

protected:
    void Advance(float dt) override;

private:
    void CollectCards();
    void CheckValuesPairUp() const;
    void Choose(cGameObject* card);
    void ComparePair();
    bool AnyCardLeft() const;

    std::vector<cGameObject*> m_cards;
    cGameObject* m_first = nullptr;
    cGameObject* m_second = nullptr;
    bool m_pairChosen = false;
};
