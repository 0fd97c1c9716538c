-- The lakeside camp: the first level.
using("level_helpers")

function OnLoading()
    set_loc_var("loaded", "1")
    add_building("hq")
    worker_speed(120)
    set_sound_effect("lake_waves", false, 0)
    set_sound_effect("camp_tune", true, 90)
end

-- What each goal counts, now.
local function goal_figures()
    return {guests = get_param("cur_tourist"), money = get_param("money")}
end

-- The guide's steps in the camp; a restart leads the player from the first
-- again, as a new start of the camp from the map does.
local GUIDE_STEPS = {camp_start = true, camp_lodge = true, camp_place = true, camp_rating = true, camp_rated = true}

local function guide_from_the_start()
    if GUIDE_STEPS[quest_get_progress("quest_intro")] then
        dlg_close()
        hide_form("super_arrow")
        quest_progress("quest_intro", "camp")
    end
end

function Initialize()
    guide_from_the_start()
    level_setup("location1_settings")
    set_loc_var("visits", "0")
    level_goals({
        {"guests", "icon_guests", 14, "location1_task_guests"},
        {"money", "icon_money", 60000, "location1_task_money"},
    }, goal_figures)
    -- The deliveries the panel's material and worker pages sell; the
    -- bonus button's lot costs less in the first camp.
    level_offers(1500)
end

function on_goal_closed()
    set_loc_var("goals_read", "1")
end

function on_game_started()
    set_loc_var("started", "1")
    -- The welcome quest shows the office once the camp has opened.
    quest_check("quest_intro")
end

function OnTimer(seconds)
    local visits = tonumber(get_loc_var("visits")) or 0
    set_loc_var("visits", tostring(visits + 1))
    level_progress()
end

function OnBuild(building)
    play_sound("place_building")
end

function OnBuildComplete(building)
    -- The guide goes on from the first lodge to the rating buildings.
    quest_check("quest_intro")
    start_animation("celebrate")
end

function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnForSale(building) end
function OnInsertTourist(building) level_guest_arrived() end
function OnRepairComplete(building) end
function OnUpgradeComplete(building) end
function OnTouristDrow(tourist) end
function OnLevelComplete() end
