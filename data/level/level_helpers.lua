-- What every location's script does alike: its settings, its goals, the
-- goals' progress each second and the end of the level once they are met,
-- and Mira's word on a thing the first time it matters. A location's script
-- runs this file with using("level_helpers") before it defines its own
-- event functions; the story quest runs it for Mira's words on the map.

-- A location's own counters, kept as level variables.
function loc_count(name)
    return tonumber(get_loc_var(name)) or 0
end

function loc_bump(name)
    set_loc_var(name, tostring(loc_count(name) + 1))
end

-- The opening every location shares: the office stands in each (a game
-- started straight into a later location has not met it in the camp).
function level_loading()
    set_loc_var("loaded", "1")
    add_building("hq")
end

-- The offers the materials tab (lot, amount, price, seconds to deliver) and
-- the workers tab (lot, workers, price, seconds) make; the fourth material
-- lot is the bonus button's, which the lakeside camp sells for less (its
-- price, when given). A location with other lots names its own.
function level_offers(bonus_lot_price)
    material_config(0, 5, 300, 10.0)
    material_config(1, 12, 650, 16.0)
    material_config(2, 25, 1200, 24.0)
    material_config(3, 40, bonus_lot_price or 1600, 20.0)
    worker_config(0, 2, 400, 8.0)
    worker_config(1, 5, 900, 14.0)
end

-- The settings file, and the income's colours: it turns red while beds
-- stand empty that no guest can fill, or a building has broken down
-- (colours: alpha, red, green, blue).
function level_setup(settings)
    load_xml(settings)
    setupColor("1 0.12 0.1 0.08", "1 0.75 0.1 0.08", "1 0.12 0.1 0.08")
end

-- The goals window's rows, in order: {task, icon, target, text}, and the
-- function that gives each task's figure now (task -> value). The rows show
-- their figures from the level's first frame: a restarted level read 0 in
-- every row (0 of 38000 with 8000 in hand) until its first second of play.
local goal_figures = nil

local function show_goal_figures()
    if goal_figures then
        for task, value in pairs(goal_figures()) do
            modify_task(task, value)
        end
    end
end

-- The lodges' guests of the opening come in as the level waits for its
-- Start, before its first second: a location's OnInsertTourist counts them
-- in at once, after a restart as after the first start.
function level_guest_arrived()
    show_goal_figures()
end

function level_goals(goals, figures)
    goal_figures = figures
    for _, goal in ipairs(goals) do
        set_task(goal[1], goal[2], goal[3], 0, goal[4])
    end
    show_goal_figures()
end

-- Once a second of play: the story hears of it (it times its moments in a
-- level by these seconds), each goal's figure, then the level ends the
-- first time every goal is met.
function level_progress()
    quest_check("quest_story")
    tips_second()
    show_goal_figures()
    if is_level_completed() and get_loc_var("completed") ~= "1" then
        set_loc_var("completed", "1")
        -- A guide's note or arrow still up does not stay behind the results
        -- (nor on through the dialogs and the map after them).
        dlg_close()
        hide_form("super_arrow")
        hide_form("super_arrow2")
        level_complete()
    end
end

-- Materials run out with repairs and builds: once the stock falls below
-- what a lodge needs (twice what a repair takes), Mira says where more are
-- bought (once to each player), and the arrow points at the materials tab,
-- again each time the stock falls that low anew. A click on any tab of the
-- panel takes the arrow away.
local LOW_MATERIALS = 4

function mind_materials()
    local low = get_param("materials") < LOW_MATERIALS
    if low and get_loc_var("materials_low") ~= "1" then
        tell_once("materials")
        show_form("super_arrow", "material_tab")
    end
    set_loc_var("materials_low", low and "1" or "0")
end

-- Mira's note on a thing the player meets for the first time (the text
-- "quests\tips\" .. tip), said once to each player: what has been said is
-- kept with the player. The note goes with the player's next click. In a
-- level, a note that comes while another is up waits for it to be read (or,
-- left unread, for TIP_WAIT seconds of play), so that no note is put away
-- unread; a script without the level's clock (the story on the map) says
-- each at once.
local TIPS = "tips"
local TIP_WAIT = 12
local clock_runs = false
local tip_up = false
local tip_age = 0
local tips_waiting = {}

local function was_said(tip)
    return string.find(quest_get_progress(TIPS), ";" .. tip .. ";", 1, true) ~= nil
end

local function say_tip(tip)
    local said = quest_get_progress(TIPS)
    if said == "" then
        said = ";"
    end
    quest_progress(TIPS, said .. tip .. ";")
    tip_up = true
    tip_age = 0
    quest_display_dlg("mira", "quest_note", "quests\\tips\\" .. tip, "on_tip_read")
end

local function say_next_tip()
    local tip = table.remove(tips_waiting, 1)
    if tip then
        say_tip(tip)
    end
end

function tell_once(tip)
    if was_said(tip) then
        return false
    end
    for _, waiting in ipairs(tips_waiting) do
        if waiting == tip then
            return false
        end
    end
    if tip_up and clock_runs then
        table.insert(tips_waiting, tip)
    else
        say_tip(tip)
    end
    return true
end

function on_tip_read()
    tip_up = false
    say_next_tip()
end

-- A second of play: a waiting note comes once the one up has had its time.
function tips_second()
    clock_runs = true
    if not tip_up then
        return
    end
    tip_age = tip_age + 1
    if tip_age >= TIP_WAIT then
        tip_up = false
        say_next_tip()
    end
end
