/*
 * Runs a pair-matching card game inside a mini-game window. Clicks pass through OnInput to Choose,
 * which fills the first and second card and starts their turn; Advance waits for the turning to
 * end and lets ComparePair remove the pair or turn it back. A card's enabled flag records whether
 * it is still in play: Show sets it, ComparePair clears it, and the game is won when none is left
 * set. While a pair is chosen, no further card can be picked.
 */
#include "game/shell/CardGame.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/resources/Resource.h"
#include "engine/scene/PointerInput.h"
#include "engine/scene/SceneResource.h"

namespace {

const char* const kCardEffectScene = "minigame_hide_sfx";

void AddCardEffect(cGameObject* card) {
    auto* sfx = new cGameObject("sfx", card);
    cResourcePtr<cSceneResource> scene(kCardEffectScene);
    // Without the scene the card still gets its "sfx" child, only an empty one.
    if (const cSceneNode* root = scene ? scene->GetRoot() : nullptr)
        sfx->BuildFromNode(root);
}

} // namespace

cCardGame::cCardGame(const std::string& sceneName, cScriptInterface* script, const std::string& callback,
                     cGameObject* parent)
    : cMiniGameWindow(sceneName, script, callback, parent) {
    CollectCards();
    for (cGameObject* card : m_cards)
        AddCardEffect(card);
    CheckValuesPairUp();
}

cCardGame::~cCardGame() = default;

void cCardGame::CollectCards() {
    for (const char* prefix : kCardPrefixes)
        FindNumbered(m_cards, prefix, 1);
}

std::string cCardGame::ValueOf(cGameObject* card) {
    cGameObject* holder = card ? card->FindChild(card->GetName()) : nullptr;
    return holder ? holder->Properties().GetString("card") : std::string();
}

// A value held by an odd number of cards leaves a card that can never be
// removed: the game cannot be won (skip still ends it).
void cCardGame::CheckValuesPairUp() const {
    std::map<std::string, int> counts;
    // Counts of 2, 4 and 3 would bring one warning, for the value held by 3 cards.
    for (cGameObject* card : m_cards)
        ++counts[ValueOf(card)];
    for (const auto& [value, count] : counts)
        if (count % 2 != 0)
            LOG_WARN("Card game \"%s\": %d card(s) of value \"%s\" cannot all be paired; the game cannot be won\n",
                     GetName().c_str(), count, value.c_str());
}

void cCardGame::Show() {
    cMiniGameWindow::Show();
    PlayAnimation(this, "start");
    for (cGameObject* card : m_cards)
        card->SetEnabled(true);
    // An attempt left half done by an earlier showing is dropped.
    m_first = m_second = nullptr;
    m_pairChosen = false;
    // Without cards (or without its scene) nothing could end the game, and
    // the modal window would hold the whole game.
    if (m_cards.empty()) {
        LOG_ERR("Card game \"%s\" has no cards; it ends at once\n", GetName().c_str());
        EndWithNothingToPlay();
    }
}

bool cCardGame::OnInput() {
    if (!m_pairChosen && !IsFinished() && ClickedOnTop()) {
        for (cGameObject* card : m_cards) {
            if (card->IsEnabled() && card != m_first && pointer::HitsOwnModel(*card))
                Choose(card);
            // Cards under the pointer beyond the pair would turn and never
            // turn back.
            if (m_pairChosen)
                break;
        }
    }
    return cMiniGameWindow::OnInput();
}

void cCardGame::Choose(cGameObject* card) {
    if (!m_first) {
        m_first = card;
    } else {
        m_second = card;
        m_pairChosen = true;
    }
    PlayAnimation(card, "turn_1");
}

void cCardGame::Advance(float) {
    // The pair is compared only when "turn_1" has stopped playing, so the player gets to see the
    // second card's face before it goes.
    if (m_pairChosen && !IsPlayingAnimation(this, "turn_1"))
        ComparePair();
}

void cCardGame::ComparePair() {
    if (ValueOf(m_first) != ValueOf(m_second)) {
        PlayAnimation(m_first, "turn_2");
        PlayAnimation(m_second, "turn_2");
    } else {
        for (cGameObject* card : {m_first, m_second}) {
            // Disabled at once, not when "hide" ends: AnyCardLeft below counts enabled cards, and
            // OnInput must not pick this one again.
            card->SetEnabled(false);
            PlayAnimation(card, "hide");
        }
        if (!AnyCardLeft())
            Win();
    }
    // Clearing the choice lets clicks in again, even while "turn_2" is still playing on the old
    // pair.
    m_first = m_second = nullptr;
    m_pairChosen = false;
}

bool cCardGame::AnyCardLeft() const {
    return std::any_of(m_cards.begin(), m_cards.end(), [](cGameObject* c) { return c->IsEnabled(); });
}
