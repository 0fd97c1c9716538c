-- The coast: the sixth level and the largest. The sea, boathouses on the
-- shore, and the offers of the neighbours who leave.
-- Functions of the game that a build may not offer yet are skipped.
local function call(name, ...)
    local f = _G[name]
    if f then
        return f(...)
    end
end

local function count(name)
    return tonumber(get_loc_var(name)) or 0
end

function OnLoading()
    set_loc_var("loaded", "1")
    -- The office stands here too; a game started straight into this
    -- location has not met it in the camp.
    call("add_building", "hq")
    set_sound_effect("lake_waves", false, 0)
end

function Initialize()
    load_xml("location6_settings")
    call("setupColor", "1 0.12 0.1 0.08", "1 0.75 0.1 0.08", "1 0.12 0.1 0.08")
    allow_drow(true)
    allow_demolish(true)
    call("set_task", "guests", "icon_guests", 32, 0, "location6_task_guests")
    call("set_task", "boathouses", "icon_hotels", 2, 0, "location6_task_boathouses")
    call("set_task", "money", "icon_money", 90000, 0, "location6_task_money")
    call("material_config", 0, 5, 300, 10.0)
    call("material_config", 1, 12, 650, 16.0)
    call("material_config", 2, 25, 1200, 24.0)
    call("material_config", 3, 40, 1600, 20.0)
    call("worker_config", 0, 2, 400, 8.0)
    call("worker_config", 1, 5, 900, 14.0)
end

function on_game_started()
    set_loc_var("started", "1")
end

function OnTimer(seconds)
    call("modify_task", "guests", call("get_param", "cur_tourist") or 0)
    call("modify_task", "boathouses", building_count("hotel_button_1"))
    call("modify_task", "money", call("get_param", "money") or 0)
    if call("is_level_completed") and get_loc_var("completed") ~= "1" then
        set_loc_var("completed", "1")
        level_complete()
    end
end

function OnTouristDrow(tourist)
    set_loc_var("drowned", tostring(count("drowned") + 1))
end

function OnBuild(building) play_sound("place_building") end
function OnBuildComplete(building) end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnForSale(building) set_loc_var("offers", tostring(count("offers") + 1)) end
function OnInsertTourist(building) end
function OnRepairComplete(building) end
function OnUpgradeComplete(building) end
function OnLevelComplete() set_loc_var("ended", "1") end
