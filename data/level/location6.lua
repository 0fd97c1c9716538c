-- The coast: the sixth level and the largest. The sea, boathouses on the
-- shore, and the offers of the neighbours who leave.
using("level_helpers")

function OnLoading()
    level_loading()
    set_sound_effect("lake_waves", false, 0)
end

-- What each goal counts, now.
local function goal_figures()
    return {guests = get_param("cur_tourist"), boathouses = building_count("hotel_button_1"),
            money = get_param("money")}
end

function Initialize()
    level_setup("location6_settings")
    allow_drow(true)
    allow_demolish(true)
    level_goals({
        {"guests", "icon_guests", 32, "location6_task_guests"},
        {"boathouses", "icon_hotels", 2, "location6_task_boathouses"},
        {"money", "icon_money", 90000, "location6_task_money"},
    }, goal_figures)
    level_offers()
end

function on_game_started()
    set_loc_var("started", "1")
end

function OnTimer(seconds)
    mind_materials()
    level_progress()
end

function OnTouristDrow(tourist)
    loc_bump("drowned")
end

function OnBuild(building) play_sound("place_building") end
function OnBuildComplete(building) end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnForSale(building) loc_bump("offers") end
function OnInsertTourist(building) level_guest_arrived() end
function OnRepairComplete(building) end
function OnUpgradeComplete(building) end
function OnLevelComplete() set_loc_var("ended", "1") end
