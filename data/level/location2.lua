-- The lakeshore: the second level.
using("level_helpers")

function OnLoading()
    set_loc_var("loaded", "1")
    -- The office stands here too; a game started straight into this
    -- location has not met it in the camp.
    add_building("hq")
    add_building("workshop")
end

-- What each goal counts, now.
local function goal_figures()
    return {guests = get_param("cur_tourist"), income = get_param("income"), money = get_param("money")}
end

function Initialize()
    level_setup("location2_settings")
    start_random_at(20)
    allow_drow(true)
    allow_demolish(true)
    add_people(4)
    add_param("wealth", 0)
    add_param("tourists", 0)
    -- Whoever plays here has passed the lakeside camp; a cup won there is kept.
    if not is_level_completed(1) then
        set_level_complete(1)
    end
    level_goals({
        {"guests", "icon_guests", 20, "location2_task_guests"},
        {"income", "icon_hotels", 2000, "location2_task_income"},
        {"money", "icon_money", 90000, "location2_task_money"},
    }, goal_figures)
    set_loc_var("ticks", "0")
    -- The lodges here break down and every repair takes materials: the
    -- panel's material and worker pages sell them (amount, price, seconds).
    material_config(0, 5, 300, 10.0)
    material_config(1, 12, 650, 16.0)
    material_config(2, 25, 1200, 24.0)
    worker_config(0, 2, 400, 8.0)
    worker_config(1, 5, 900, 14.0)
end

function on_game_started()
    -- The harbour master's note comes with the first second of play: put
    -- up before the player's Start, it covered the button and took the
    -- click meant for it, and Start had to be pressed again after it.
    set_loc_var("notice_due", "1")
end

function OnNoticeClosed()
    loc_bump("notice_read")
    -- Income buildings and the income warning are new here.
    tell_once("income")
    local workshop = build_custom(2 * 24 + 2, "workshop")
    if workshop then
        custom_command(workshop, "open")
    end
end

function OnTimer(seconds)
    if get_loc_var("notice_due") == "1" then
        set_loc_var("notice_due", "0")
        display_dlg("location2_notice", "OnNoticeClosed")
    end
    loc_bump("ticks")
    local ticks = loc_count("ticks")
    set_loc_var("own_lodges", tostring(building_count("hotel_button_0")))
    set_loc_var("lodges_for_sale", tostring(building_count("hotel_button_0", "player_own", false)))
    set_loc_var("grand_lodges", tostring(building_count("hotel_button_0", "upgrade", 2)))
    -- The lodges break down now and then on their own as well (the
    -- settings' repair_check): a breakdown of the script's every three
    -- minutes, the first at 90 s, leaves the player time between repairs.
    local built = tonumber(get_loc_var("last_built"))
    if built and ticks % 180 == 90 then
        break_building(built)
        -- The first breakdown a player meets.
        tell_once("breakdown")
    end
    mind_materials()
    level_progress()
end

function OnBuildComplete(building)
    set_loc_var("last_built", tostring(building))
    -- The first ski school: what it earns from, before it stands idle.
    if building_count("income_button_0") > 0 then
        tell_once("ski_school")
    end
    upgrade(building, "2")
    set_building_param(building, "max_cost", "9000")
end

function OnTouristDrow(tourist)
    loc_bump("drowned")
    -- The first swimmer in trouble: a click on the swimmer saves them.
    tell_once("drowning")
end

function OnForSale(building)
    loc_bump("offers")
end

function OnBuild(building) play_sound("place_building") end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnInsertTourist(building) level_guest_arrived() end
function OnRepairComplete(building) end
function OnUpgradeComplete(building) end
function OnLevelComplete() set_loc_var("ended", "1") end
