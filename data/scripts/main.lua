-- The game's own script: the levels map's little houses and the player's
-- first steps. The application calls on_start when a new player has been
-- made, main as the main menu gives way to the levels map, and OnTryHouse,
-- OnBuyHouse and on_fake_button when the map's houses are clicked.

-- A new player: the way into the research lab is open from the first visit
-- to the levels map, the camp's hosts welcome him there, and the story
-- between the locations follows him.
function on_start()
    apply_bonus("research")
    quest_add("quest_intro")
    quest_add("quest_story")
end

-- Every visit to the map offers the trial house: a round of the card game.
function main()
    apply_bonus("try_house")
end

function OnTryHouse()
    show_game("card_round", "on_card_round_closed")
end

-- Played or skipped, the round is over; the house stays for another go.
function on_card_round_closed()
end

-- Nothing is sold in this game: the house for sale is never put up.
function OnBuyHouse()
    remove_bonus("buy_house")
end

function on_fake_button()
end
