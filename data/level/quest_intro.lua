-- The camp's two hosts, Mira and Tomas, stand on the levels map's panel
-- from a new player's first visit, and Mira speaks first: "Yes" lets both
-- of them tell the island's story, then she points at the first location.
-- In the lakeside camp she shows the first steps: Start opens the camp, the
-- Lodge button and a green cell place the first
-- lodge, and once it stands the tab of the rating buildings: the camp takes
-- no more guests than its rating allows, and lodges alone never raise it.
-- Clicking her again later asks for the same help once more; Tomas
-- has a word of advice. The step reached is kept with the player, so a new
-- start goes on from there.

local QUEST = "quest_intro"
local FIRST = "location1"

local function add_forms()
    add_dialog_form("quest_bubble")
    add_dialog_form("quest_bubble_r")
    add_dialog_form("quest_note")
    add_dialog_form("quest_note_r")
    add_scene("super_arrow")
    add_scene("super_arrow2")
end

local function step()
    return quest_get_progress(QUEST)
end

local function greet()
    quest_progress(QUEST, "greeting")
    quest_display_dlg("mira", "quest_bubble", "quests\\intro\\hello", "on_show_around", "on_later")
    -- The bubble stays up after an answer until the answer closes it.
    dlg_manual_stop(true)
end

-- On the map: the arrow over the first location and a word on what to do.
local function point_at_first_location()
    quest_progress(QUEST, "to_location")
    show_form("super_arrow", "map_location1")
    quest_display_dlg("mira", "quest_note", "quests\\intro\\go", "on_note_read")
end

-- In the camp: one arrow at a time, Start and then the Lodge button. They
-- are only pointed at: a click check would keep the camp's menu from the
-- player meanwhile, and would hand a button a second click. Each note goes
-- with the player's next click, and its arrow with it.
local function point_at_start()
    quest_progress(QUEST, "camp_start")
    quest_display_dlg("mira", "quest_note", "quests\\intro\\start", "on_camp_started")
    show_form("super_arrow", "level_start")
end

local function point_at_lodge()
    quest_progress(QUEST, "camp_lodge")
    quest_display_dlg("mira", "quest_note", "quests\\intro\\lodge", "on_lodge_note_read")
    show_form("super_arrow", "lodge_button")
end

local function point_at_rating()
    quest_progress(QUEST, "camp_rating")
    quest_display_dlg("mira", "quest_note", "quests\\intro\\rating", "on_rating_note_read")
    show_form("super_arrow", "rating_tab")
end

-- A new player: the hosts come on and Mira speaks at once.
function on_init()
    add_forms()
    char_enable("mira", true)
    char_enable("tomas", true)
    char_quest("mira", QUEST)
    char_quest("tomas", QUEST)
    quest_startup(QUEST, "on_resume")
    greet()
end

-- A new start of the game: the forms again; the story goes on where it
-- stood, and a player who never answered is greeted again ("later" waits
-- for a click on Mira).
function on_resume()
    add_forms()
    local at = step()
    if at == "greeting" or at == "" then
        greet()
    end
end

function on_character_click(character)
    if character == "mira" then
        local at = step()
        if at == "greeting" or at == "later" or at == "" then
            greet()
        elseif at ~= "story" then
            -- The help again: where to build, and how.
            quest_display_dlg("mira", "quest_note", "quests\\intro\\help", "on_note_read")
        end
    elseif character == "tomas" then
        quest_display_dlg("tomas", "quest_note", "quests\\intro\\advice", "on_note_read")
    end
end

function on_show_around()
    dlg_close()
    quest_progress(QUEST, "story")
    show_dialog("intro", "on_story_told")
end

function on_story_told()
    point_at_first_location()
end

function on_later()
    dlg_close()
    quest_progress(QUEST, "later")
end

function on_note_read()
end

-- The first camp is not taken over: the level runs, and the steps follow.
function on_level_start(level)
    if level == FIRST then
        local at = step()
        if at ~= "done" then
            quest_progress(QUEST, "camp")
        end
    end
    return false
end

function on_camp_started()
    hide_form("super_arrow")
    dlg_close()
    point_at_lodge()
end

function on_lodge_note_read()
    hide_form("super_arrow")
    quest_progress(QUEST, "camp_place")
end

function on_rating_note_read()
    hide_form("super_arrow")
    quest_progress(QUEST, "camp_rated")
end

-- Asked by the camp's script once its goals have been read (Start next),
-- and each time a building of the camp is finished (after the first lodge,
-- the rating buildings).
function on_demand(name)
    local at = step()
    if at == "camp" then
        point_at_start()
    elseif at == "camp_place" or at == "camp_lodge" then
        hide_form("super_arrow")
        dlg_close()
        point_at_rating()
    end
end

function on_level_complete(level)
    if level == FIRST then
        hide_form("super_arrow")
        -- A camp's note still up (the results closed from the keyboard, so no
        -- click took it) goes with the camp, not onto the map.
        dlg_close()
        quest_progress(QUEST, "done")
    end
end
