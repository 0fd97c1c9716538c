-- The ski slope: the fourth level. Snow and eagles, lodges upgraded up to
-- their third level, and the workshop that waxes skis for money.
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

-- The workshop stands by the valley road, left of the lift.
local kWorkshopCell = 10 * 24 + 3

function OnLoading()
    set_loc_var("loaded", "1")
    -- The office stands here too; a game started straight into this
    -- location has not met it in the camp.
    call("add_building", "hq")
    call("add_building", "workshop")
end

function Initialize()
    load_xml("location4_settings")
    call("setupColor", "1 0.12 0.1 0.08", "1 0.75 0.1 0.08", "1 0.12 0.1 0.08")
    allow_demolish(true)
    call("set_task", "guests", "icon_guests", 22, 0, "location4_task_guests")
    call("set_task", "schools", "icon_hotels", 2, 0, "location4_task_schools")
    call("set_task", "money", "icon_money", 80000, 0, "location4_task_money")
    call("material_config", 0, 5, 300, 10.0)
    call("material_config", 1, 12, 650, 16.0)
    call("material_config", 2, 25, 1200, 24.0)
    call("material_config", 3, 40, 1600, 20.0)
    call("worker_config", 0, 2, 400, 8.0)
    call("worker_config", 1, 5, 900, 14.0)
end

function on_game_started()
    set_loc_var("started", "1")
    local workshop = call("build_custom", kWorkshopCell, "workshop")
    if workshop then
        set_loc_var("workshop", tostring(workshop))
        call("custom_command", workshop, "add_button", "cb_snowboard", "OnWaxClick", "CanWax", "location4_wax")
    end
end

-- The workshop's job (the panel's snowboard button): two workers wax skis
-- for twenty seconds; the rental pays once they are done. One batch at a
-- time.
function CanWax(building)
    return get_loc_var("waxing") ~= "1"
end

function OnWaxClick(building)
    set_loc_var("waxing", "1")
    call("custom_command", building, "run_job", "building_bars", 2, 20, "OnWaxDone")
end

function OnWaxDone(building)
    set_loc_var("waxing", "0")
    set_loc_var("waxed", tostring(count("waxed") + 1))
    call("add_param", "money", 1500)
end

function OnTimer(seconds)
    call("modify_task", "guests", call("get_param", "cur_tourist") or 0)
    call("modify_task", "schools", building_count("income_button_0"))
    call("modify_task", "money", call("get_param", "money") or 0)
    set_loc_var("grand_lodges", tostring(building_count("hotel_button_0", "upgrade", 3)))
    if call("is_level_completed") and get_loc_var("completed") ~= "1" then
        set_loc_var("completed", "1")
        level_complete()
    end
end

function OnUpgradeComplete(building)
    set_loc_var("upgrades", tostring(count("upgrades") + 1))
end

function OnBuild(building) play_sound("place_building") end
function OnBuildComplete(building) end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnForSale(building) end
function OnInsertTourist(building) end
function OnRepairComplete(building) end
function OnTouristDrow(tourist) end
function OnLevelComplete() set_loc_var("ended", "1") end
