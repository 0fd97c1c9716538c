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

-- A round pays map money, which opens the locations that ask for it: the
-- first round, and the first after each location won (so the house is
-- worth a visit after every location, and is no mint). The count of paid
-- rounds is kept with the player.
local CARD_ROUND_PRIZE = 250
local CARD_ROUNDS = "card_rounds"
local LOCATIONS = 6

local function locations_won()
    local won = 0
    for number = 1, LOCATIONS do
        if is_level_completed(number) then
            won = won + 1
        end
    end
    return won
end

-- The house stays for another go.
function on_card_round_closed()
    local paid = tonumber(quest_get_progress(CARD_ROUNDS)) or 0
    if paid <= locations_won() then
        quest_progress(CARD_ROUNDS, tostring(paid + 1))
        add_param("wealth", CARD_ROUND_PRIZE)
    end
end

-- Nothing is sold in this game: the house for sale is never put up.
function OnBuyHouse()
    remove_bonus("buy_house")
end

function on_fake_button()
end
