-- The forest lake: the third level. Old lodges that break down and are
-- mended, clearings bought as land, and a lake that tourists fall into.
using("level_helpers")

function OnLoading()
    level_loading()
    set_sound_effect("lake_waves", false, 0)
end

-- What each goal counts, now.
local function goal_figures()
    return {guests = get_param("cur_tourist"), repairs = loc_count("repairs"), money = get_param("money")}
end

function Initialize()
    level_setup("location3_settings")
    allow_drow(true)
    -- The wood is old: besides the settings' three creaks, breakdowns come
    -- at random from three and a half minutes on, not only once the medal
    -- times are past (from the second minute, a repair click was due every
    -- few seconds).
    start_random_at(210)
    level_goals({
        {"guests", "icon_guests", 22, "location3_task_guests"},
        {"repairs", "icon_hotels", 2, "location3_task_repairs"},
        {"money", "icon_money", 85000, "location3_task_money"},
    }, goal_figures)
    level_offers()
    set_loc_var("repairs", "0")
end

function on_game_started()
    set_loc_var("started", "1")
end

function OnTimer(seconds)
    mind_materials()
    level_progress()
end

function OnRepairComplete(building)
    loc_bump("repairs")
    play_sound("remont_end")
end

function OnTouristDrow(tourist)
    loc_bump("drowned")
    -- The first swimmer in trouble: a click on the swimmer saves them.
    tell_once("drowning")
end

function OnBuild(building) play_sound("place_building") end
function OnBuildComplete(building) end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnForSale(building) loc_bump("offers") end
function OnInsertTourist(building) level_guest_arrived() end
function OnUpgradeComplete(building) end
function OnLevelComplete() set_loc_var("ended", "1") end
