-- The high meadow: the fifth level, the end of the first chapter.
using("level_helpers")

function OnLoading()
    set_loc_var("loaded", "1")
    -- The office stands here too; a game started straight into this
    -- location has not met it in the camp.
    add_building("hq")
end

-- What each goal counts, now.
local function goal_figures()
    return {guests = get_param("cur_tourist"), money = get_param("money")}
end

function Initialize()
    level_setup("location5_settings")
    -- Up here the old huts may be pulled down to make room.
    allow_demolish(true)
    -- A guest falls into the tarn once (the settings' timed event); the
    -- random checks stay off, so it happens to every player alike.
    allow_drow(true)
    -- Whoever plays here has passed the lakeside camp; a cup won there is kept.
    if not is_level_completed(1) then
        set_level_complete(1)
    end
    -- Materials come up the track in lots; extra workers can be hired.
    material_config(0, 5, 300, 10.0)
    material_config(1, 12, 650, 16.0)
    worker_config(0, 2, 400, 8.0)
    level_goals({
        {"guests", "icon_guests", 10, "location5_task_guests"},
        {"money", "icon_money", 38000, "location5_task_money"},
    }, goal_figures)
    set_loc_var("ticks", "0")
    set_loc_var("held", "0")
end

function on_goal_closed()
    -- The buildings come down only after a moment of quiet.
    set_fall(false)
    set_loc_var("held", "1")
end

function OnTimer(seconds)
    loc_bump("ticks")
    local held = tonumber(get_loc_var("held")) or 0
    if held > 0 then
        if held >= 3 then
            set_fall(true)
            held = -1
        end
        set_loc_var("held", tostring(held + 1))
    end
    if get_loc_var("started") == "1" and get_loc_var("late") == "" then
        -- The season is late up here: the clock starts well into it.
        play_time(35)
        set_loc_var("late", "1")
    end
    mind_materials()
    level_progress()
end

function on_game_started()
    set_loc_var("started", "1")
end

function OnForSale(building)
    loc_bump("offers")
end

function OnPreLevelComplete()
    set_loc_var("chapter_end", "1")
end

function OnBuild(building) end
function OnBuildComplete(building) end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnInsertTourist(building) level_guest_arrived() end
function OnTouristDrow(tourist)
    loc_bump("drowned")
end
-- Its first completion raises the lake tower on the map; once the tower's
-- balloon is gone the map hears of it here and the fountain by the tower
-- starts to play.
function OnLevelComplete()
    apply_bonus("fountain")
end
