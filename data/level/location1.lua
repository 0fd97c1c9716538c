-- The lakeside camp: the first level.
-- Functions of the game that a build may not offer yet are skipped.
local function call(name, ...)
    local f = _G[name]
    if f then
        return f(...)
    end
end

function OnLoading()
    set_loc_var("loaded", "1")
    call("add_building", "hq")
    call("worker_speed", 120)
    set_sound_effect("lake_waves", false, 0)
    set_sound_effect("camp_tune", true, 90)
end

function Initialize()
    load_xml("location1_settings")
    -- The income turns red while beds stand empty that no guest can fill,
    -- or a building has broken down (colours: alpha, red, green, blue).
    call("setupColor", "1 0.12 0.1 0.08", "1 0.75 0.1 0.08", "1 0.12 0.1 0.08")
    set_loc_var("visits", "0")
    call("set_task", "guests", "icon_guests", 14, 0, "location1_task_guests")
    call("set_task", "money", "icon_money", 60000, 0, "location1_task_money")
    call("add_param", "money", 0)
    call("add_param", "workers", 0)
    call("add_param", "materials", 0)
    call("get_text", "location1_name")
    -- The deliveries the panel's material and worker pages sell: amount,
    -- price, seconds; the fourth material row is the bonus button's.
    call("material_config", 0, 5, 300, 10.0)
    call("material_config", 1, 12, 650, 16.0)
    call("material_config", 2, 25, 1200, 24.0)
    call("material_config", 3, 40, 1500, 20.0)
    call("worker_config", 0, 2, 400, 8.0)
    call("worker_config", 1, 5, 900, 14.0)
end

function on_goal_closed()
    set_loc_var("goals_read", "1")
end

function on_game_started()
    set_loc_var("started", "1")
    -- The welcome quest shows the office once the camp has opened.
    call("quest_check", "quest_intro")
end

function OnTimer(seconds)
    local visits = tonumber(get_loc_var("visits")) or 0
    set_loc_var("visits", tostring(visits + 1))
    local money = call("get_param", "money") or 0
    call("get_param", "income")
    local guests = call("get_param", "cur_tourist") or 0
    call("get_param", "workers")
    call("get_param", "materials")
    call("modify_task", "money", money)
    call("modify_task", "guests", guests)
    if call("is_level_completed") and get_loc_var("completed") ~= "1" then
        set_loc_var("completed", "1")
        call("level_complete")
    end
end

function OnBuild(building)
    play_sound("place_building")
end

function OnBuildComplete(building)
    call("building_count", "hotel_button_0")
    start_animation("celebrate")
end

function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnForSale(building) end
function OnInsertTourist(building) end
function OnRepairComplete(building) end
function OnUpgradeComplete(building) end
function OnTouristDrow(tourist) end
function OnLevelComplete() end
