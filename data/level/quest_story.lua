-- The story between the locations: the opening movie once the lakeside
-- camp has its first result, a letter from the village a little while into
-- the meadow village, and in the forest lake the ranger's lost things,
-- found in a hidden-object round; up in the summit village the hosts see the
-- far coast and decide to go on; once the coast has a cup, the closing
-- dialog (the credits stay on the main menu). Each happens once per player;
-- the step reached is kept with the player.

-- Mira's words on the map, said once, come from the locations' helpers.
using("level_helpers")

local QUEST = "quest_story"
-- Seconds of play in the meadow village before the letter comes, and in the
-- forest lake before the ranger asks. A location's script asks this quest
-- (quest_check) at every second of its clock, which runs from the player's
-- Start and never while its goals or a dialog are up.
local LETTER_AFTER = 20
local RANGER_AFTER = 15
-- Seconds of play in the summit village before the hosts talk of the far
-- coast: soon after the start, while the village is young.
local SUMMIT_AFTER = 15

-- The level being played and the seconds of play in it, for this run only,
-- and whether the ranger has asked in it.
local playing = ""
local seconds = 0
local ranger_asked = false

local function done(what)
    return string.find(quest_get_progress(QUEST), what, 1, true) ~= nil
end

local function mark(what)
    quest_progress(QUEST, quest_get_progress(QUEST) .. what .. ";")
end

-- A story screen that comes during play holds the level while it is up:
-- the medal clock, the income and the sites wait while the player reads
-- or searches. From the map, or before any level was built, there is no
-- level to hold.
local function hold_level(on)
    if playing ~= "" and stop_level then
        stop_level(on)
    end
end

-- The bubbles and notes are the welcome quest's, which loads first: a
-- second form of a name would replace the first in the quest manager, and
-- dlg_close would no longer reach a bubble the welcome quest has up.
function on_init()
    quest_startup(QUEST, "on_resume")
end

-- The ranger's part ends once his things are found. Asked after his thanks,
-- at the level's end and at every start, so that however the round and the
-- level ended he is not left standing on the map.
local function ranger_leaves_when_done()
    if done("found") then
        char_enable("ranger", false)
    end
end

function on_resume()
    ranger_leaves_when_done()
end

function on_level_start(level)
    playing = level
    seconds = 0
    ranger_asked = false
    return false
end

-- A second of play in the level being played.
function on_demand(name)
    if playing == "" then
        return
    end
    seconds = seconds + 1
    if playing == "location2" and seconds >= LETTER_AFTER and not done("letter") then
        mark("letter")
        hold_level(true)
        show_document("letter", "on_letter_read")
    elseif playing == "location3" and seconds >= RANGER_AFTER and not done("ranger") and not ranger_asked then
        -- Kept once the player answers: a lake left before the answer asks
        -- again in its next play.
        ranger_asked = true
        char_enable("ranger", true)
        char_quest("ranger", QUEST)
        quest_display_dlg("ranger", "quest_bubble", "quests\\story\\lost", "on_search", "on_search_later")
        dlg_manual_stop(true)
    elseif playing == "location5" and seconds >= SUMMIT_AFTER and not done("summit") then
        mark("summit")
        hold_level(true)
        show_dialog("summit", "on_letter_read")
    end
end

function on_letter_read()
    hold_level(false)
end

local function offer_answered()
    if not done("ranger") then
        mark("ranger")
    end
end

function on_search()
    offer_answered()
    dlg_close()
    hold_level(true)
    show_ispy("ispy_round", "on_items_found")
end

-- Asked again from the map: the ranger stays until the things are found.
function on_search_later()
    offer_answered()
    dlg_close()
end

function on_character_click(character)
    if character == "ranger" and not done("found") then
        quest_display_dlg("ranger", "quest_bubble", "quests\\story\\lost", "on_search", "on_search_later")
        dlg_manual_stop(true)
    end
end

-- The ranger's thanks for his things: money for the forest lake while it
-- is played, map money when the round was played from the map.
local RANGER_MONEY = 4000
local RANGER_MAP_MONEY = 250

function on_items_found()
    hold_level(false)
    if not done("found") then
        mark("found")
        if playing == "" then
            add_param("wealth", RANGER_MAP_MONEY)
        else
            add_param("money", RANGER_MONEY)
        end
        -- He thanks the player, then leaves the map.
        quest_display_dlg("ranger", "quest_note", "quests\\story\\found", "on_ranger_thanked")
    end
end

function on_ranger_thanked()
    ranger_leaves_when_done()
end

function on_level_complete(level)
    playing = ""
    -- A thanks note left up when the level ended does not keep him.
    ranger_leaves_when_done()
    if level == "location1" and not done("movie") then
        mark("movie")
        show_video("intro", "on_movie_over")
    elseif level == "location3" and is_level_completed(3) then
        -- Before the ski slope, whose lodges are raised level by level.
        tell_once("upgrades")
    elseif level == "location6" and not done("ending") and is_level_completed(6) then
        -- A coast left without a result is not the end of the story.
        mark("ending")
        show_dialog("outro", "on_ending_told")
    end
end

function on_ending_told()
end

-- The camp's result brought the first research points: what the map's
-- research cards do with them.
function on_movie_over()
    tell_once("research")
end
