-- The camp's two hosts, Mira and Tomas, stand on the levels map's panel
-- from a new player's first visit. Mira offers to show the player around:
-- "Yes" lets both of them tell the island's story, and once the first camp
-- is open she points at its office and waits for a click on it. Tomas has
-- a word of advice. The step reached is kept with the player, so a new
-- start goes on from there.

local QUEST = "quest_intro"

-- Functions of the game's screens that a test of the quests alone lacks
-- are skipped.
local function call(name, ...)
    local f = _G[name]
    if f then
        return f(...)
    end
end

local function add_forms()
    add_dialog_form("quest_bubble")
    add_dialog_form("quest_bubble_r")
    add_dialog_form("quest_note_r")
    add_scene("super_arrow")
    add_scene("super_arrow2")
end

local function greet()
    quest_display_dlg("mira", "quest_bubble", "quests\\intro\\hello", "on_show_office", "on_later")
    -- The bubble stays up after an answer until the answer closes it.
    dlg_manual_stop(true)
end

local function point_at_office()
    allow_control(false)
    show_form("super_arrow", "hq_marker")
    check_click("hq_marker", "on_office_clicked")
    quest_progress(QUEST, "pointing")
end

function on_init()
    add_forms()
    char_enable("mira", true)
    char_enable("tomas", true)
    char_quest("mira", QUEST)
    char_quest("tomas", QUEST)
    quest_startup(QUEST, "on_resume")
    quest_progress(QUEST, "greeting")
end

-- A new start of the game: the forms again; the story goes on where it stood.
function on_resume()
    add_forms()
end

function on_character_click(character)
    if character == "mira" then
        greet()
    elseif character == "tomas" then
        quest_display_dlg("tomas", "quest_note", "quests\\intro\\advice", "on_advice_read")
    end
end

function on_show_office()
    dlg_close()
    quest_progress(QUEST, "to_office")
    call("show_dialog", "intro", "on_story_told")
end

function on_later()
    dlg_close()
    quest_progress(QUEST, "later")
end

function on_story_told()
end

function on_advice_read()
end

-- The first camp asks once it has started (its script calls quest_check):
-- the office is pointed at when the player asked to be shown around; after
-- the office, a finished blueprint earns a word about the workshop.
function on_demand(name)
    local step = quest_get_progress(QUEST)
    if step == "to_office" then
        point_at_office()
    elseif step == "office" then
        quest_progress(name, "workshop")
    end
end

function on_office_clicked()
    hide_form("super_arrow")
    allow_control(true)
    release_build()
    quest_progress(QUEST, "office")
    -- A player who already finished a blueprint hears about the workshop.
    if quest_get_param("blueprints", "") > 0 then
        quest_check(QUEST)
    end
end

function on_timer()
    if quest_get_progress(QUEST) == "later" then
        quest_progress(QUEST, "greeting")
    end
end

function on_level_complete(level)
    if level == "location1" then
        quest_remove(QUEST)
    end
end
