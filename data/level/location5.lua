-- The high meadow: the fifth level, the end of the first chapter.
-- Functions of the game that a build may not offer yet are skipped.
local function call(name, ...)
    local f = _G[name]
    if f then
        return f(...)
    end
end

function OnLoading()
    set_loc_var("loaded", "1")
    -- The office stands here too; a game started straight into this
    -- location has not met it in the camp.
    call("add_building", "hq")
end

function Initialize()
    load_xml("location5_settings")
    -- Up here the old huts may be pulled down to make room.
    allow_demolish(true)
    -- A guest falls into the tarn once (the settings' timed event); the
    -- random checks stay off, so it happens to every player alike.
    allow_drow(true)
    -- The income turns red while beds stand empty that no guest can fill,
    -- or a building has broken down (colours: alpha, red, green, blue).
    call("setupColor", "1 0.12 0.1 0.08", "1 0.75 0.1 0.08", "1 0.12 0.1 0.08")
    -- Whoever plays here has passed the lakeside camp; a cup won there is kept.
    if not call("is_level_completed", 1) then
        call("set_level_complete", 1)
    end
    -- Materials come up the track in lots; extra workers can be hired.
    call("material_config", 0, 5, 300, 10.0)
    call("material_config", 1, 12, 650, 16.0)
    call("worker_config", 0, 2, 400, 8.0)
    call("set_task", "guests", "icon_guests", 10, 0, "location5_task_guests")
    call("set_task", "money", "icon_money", 38000, 0, "location5_task_money")
    set_loc_var("ticks", "0")
    set_loc_var("held", "0")
end

function on_goal_closed()
    -- The buildings come down only after a moment of quiet.
    set_fall(false)
    set_loc_var("held", "1")
end

function OnTimer(seconds)
    local ticks = (tonumber(get_loc_var("ticks")) or 0) + 1
    set_loc_var("ticks", tostring(ticks))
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
    call("modify_task", "guests", call("get_param", "cur_tourist") or 0)
    call("modify_task", "money", call("get_param", "money") or 0)
    if call("is_level_completed") and get_loc_var("completed") ~= "1" then
        set_loc_var("completed", "1")
        level_complete()
    end
end

function on_game_started()
    set_loc_var("started", "1")
end

function OnForSale(building)
    set_loc_var("offers", tostring((tonumber(get_loc_var("offers")) or 0) + 1))
end

function OnPreLevelComplete()
    set_loc_var("chapter_end", "1")
end

function OnBuild(building) end
function OnBuildComplete(building) end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnTouristDrow(tourist)
    set_loc_var("drowned", tostring((tonumber(get_loc_var("drowned")) or 0) + 1))
end
-- Its first completion raises the lake tower on the map; once the tower's
-- balloon is gone the map hears of it here and the fountain by the tower
-- starts to play.
function OnLevelComplete()
    call("apply_bonus", "fountain")
end
