-- The camp warden's welcome. She greets the player over the first level,
-- points at the office and waits for a click on it; the step reached is
-- kept with the player, so a new start goes on from there.

local QUEST = "quest_intro"

local function greet()
    quest_display_dlg("warden", "quest_bubble", "quests\\intro\\hello", "on_show_office", "on_later")
    -- The bubble stays up after an answer until the answer closes it.
    dlg_manual_stop(true)
end

function on_init()
    add_dialog_form("quest_bubble")
    add_dialog_form("quest_bubble_r")
    add_scene("super_arrow")
    add_scene("super_arrow2")
    char_enable("warden", true)
    char_quest("warden", QUEST)
    quest_startup(QUEST, "on_resume")
    quest_progress(QUEST, "greeting")
end

-- A new start of the game: the forms again, the greeting only when it was
-- never answered.
function on_resume()
    add_dialog_form("quest_bubble")
    add_dialog_form("quest_bubble_r")
    add_scene("super_arrow")
    add_scene("super_arrow2")
end

function on_level_start(level)
    if level ~= "location1" then
        return false
    end
    if quest_get_progress(QUEST) == "greeting" then
        greet()
    end
    return true
end

function on_show_office()
    dlg_close()
    allow_control(false)
    show_form("super_arrow", "hq_marker")
    check_click("hq_marker", "on_office_clicked")
    quest_progress(QUEST, "pointing")
end

function on_later()
    dlg_close()
    quest_progress(QUEST, "later")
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

function on_demand(name)
    quest_progress(name, "workshop")
end

function on_character_click(character)
    greet()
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
