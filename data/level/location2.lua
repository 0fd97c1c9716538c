-- The lakeshore: the second level.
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
    call("add_building", "workshop")
end

function Initialize()
    load_xml("location2_settings")
    -- The income turns red while beds stand empty that no guest can fill,
    -- or a building has broken down (colours: alpha, red, green, blue).
    call("setupColor", "1 0.12 0.1 0.08", "1 0.75 0.1 0.08", "1 0.12 0.1 0.08")
    start_random_at(20)
    allow_drow(true)
    allow_demolish(true)
    call("add_people", 4)
    call("add_param", "wealth", 0)
    call("add_param", "tourists", 0)
    -- Whoever plays here has passed the lakeside camp; a cup won there is kept.
    if not call("is_level_completed", 1) then
        call("set_level_complete", 1)
    end
    call("set_task", "guests", "icon_guests", 20, 0, "location2_task_guests")
    call("set_task", "income", "icon_hotels", 2000, 0, "location2_task_income")
    call("set_task", "money", "icon_money", 90000, 0, "location2_task_money")
    set_loc_var("ticks", "0")
    -- The lodges here break down and every repair takes materials: the
    -- panel's material and worker pages sell them (amount, price, seconds).
    call("material_config", 0, 5, 300, 10.0)
    call("material_config", 1, 12, 650, 16.0)
    call("material_config", 2, 25, 1200, 24.0)
    call("worker_config", 0, 2, 400, 8.0)
    call("worker_config", 1, 5, 900, 14.0)
end

function on_game_started()
    -- The harbour master's note comes with the first second of play: put
    -- up before the player's Start, it covered the button and took the
    -- click meant for it, and Start had to be pressed again after it.
    set_loc_var("notice_due", "1")
end

function OnNoticeClosed()
    set_loc_var("notice_read", tostring((tonumber(get_loc_var("notice_read")) or 0) + 1))
    local workshop = call("build_custom", 2 * 24 + 2, "workshop")
    if workshop then
        call("custom_command", workshop, "open")
    end
end

function OnTimer(seconds)
    if get_loc_var("notice_due") == "1" then
        set_loc_var("notice_due", "0")
        display_dlg("location2_notice", "OnNoticeClosed")
    end
    local ticks = (tonumber(get_loc_var("ticks")) or 0) + 1
    set_loc_var("ticks", tostring(ticks))
    set_loc_var("own_lodges", tostring(building_count("hotel_button_0")))
    set_loc_var("lodges_for_sale", tostring(building_count("hotel_button_0", "player_own", false)))
    set_loc_var("grand_lodges", tostring(building_count("hotel_button_0", "upgrade", 2)))
    call("get_param", "max_tourist")
    call("get_param", "wealth")
    local built = tonumber(get_loc_var("last_built"))
    if built and ticks % 90 == 0 then
        break_building(built)
    end
    call("modify_task", "guests", call("get_param", "cur_tourist") or 0)
    call("modify_task", "income", call("get_param", "income") or 0)
    call("modify_task", "money", call("get_param", "money") or 0)
    if call("is_level_completed") and get_loc_var("completed") ~= "1" then
        set_loc_var("completed", "1")
        level_complete()
    end
end

function OnBuildComplete(building)
    set_loc_var("last_built", tostring(building))
    upgrade(building, "2")
    set_building_param(building, "max_cost", "9000")
end

function OnTouristDrow(tourist)
    set_loc_var("drowned", tostring((tonumber(get_loc_var("drowned")) or 0) + 1))
end

function OnForSale(building)
    set_loc_var("offers", tostring((tonumber(get_loc_var("offers")) or 0) + 1))
end

function OnBuild(building) play_sound("place_building") end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnInsertTourist(building) end
function OnRepairComplete(building) end
function OnUpgradeComplete(building) end
function OnLevelComplete() set_loc_var("ended", "1") end
