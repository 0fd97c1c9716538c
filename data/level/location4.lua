-- The ski slope: the fourth level. Snow and eagles, lodges upgraded up to
-- their third level, and the workshop that waxes skis for money.
using("level_helpers")

-- The workshop stands by the valley road, left of the lift.
local kWorkshopCell = 10 * 24 + 3
-- A neighbour's lodge (cell 186, location4_settings) goes on sale after 90 s
-- of play, for 30 s: the first offer here. Mira tells of it in the first
-- second of play (before the player's Start her note would go with the
-- click on the goals' OK), and the second arrow points at it while it is
-- on sale.
local kNeighbourSaleSeconds = 30

function OnLoading()
    level_loading()
    add_building("workshop")
end

-- What each goal counts, now.
local function goal_figures()
    return {guests = get_param("cur_tourist"), schools = building_count("income_button_0"),
            money = get_param("money")}
end

function Initialize()
    level_setup("location4_settings")
    allow_demolish(true)
    level_goals({
        {"guests", "icon_guests", 22, "location4_task_guests"},
        {"schools", "icon_hotels", 2, "location4_task_schools"},
        {"money", "icon_money", 80000, "location4_task_money"},
    }, goal_figures)
    level_offers()
    set_loc_var("neighbour_due", "0")
    set_loc_var("neighbour_sale_left", "")
end

function on_game_started()
    set_loc_var("started", "1")
    set_loc_var("neighbour_due", "1")
    local workshop = build_custom(kWorkshopCell, "workshop")
    if workshop then
        set_loc_var("workshop", tostring(workshop))
        custom_command(workshop, "add_button", "cb_snowboard", "OnWaxClick", "CanWax", "location4_wax")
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
    custom_command(building, "run_job", "building_bars", 2, 20, "OnWaxDone")
end

function OnWaxDone(building)
    set_loc_var("waxing", "0")
    loc_bump("waxed")
    add_param("money", 1500)
end

-- The neighbour's lodge: said at the start, pointed at while on sale, the
-- arrow gone once it is bought or the offer ends.
local function mind_neighbour_lodge()
    if get_loc_var("neighbour_due") == "1" then
        set_loc_var("neighbour_due", "0")
        quest_display_dlg("mira", "quest_note", "quests\\tips\\neighbour_lodge", "on_tip_read")
    end
    local left = tonumber(get_loc_var("neighbour_sale_left"))
    if not left or left < 0 then
        return
    end
    if left == 0 or building_count("hotel_button_0", "player_own", false) == 0 then
        hide_form("super_arrow2")
        left = 0
    end
    set_loc_var("neighbour_sale_left", tostring(left - 1))
end

function OnForSale(building)
    if get_loc_var("neighbour_sale_left") == "" then
        set_building_param(building, "marker", "neighbour_lodge")
        show_form("super_arrow2", "neighbour_lodge")
        set_loc_var("neighbour_sale_left", tostring(kNeighbourSaleSeconds))
    end
end

function OnTimer(seconds)
    mind_neighbour_lodge()
    set_loc_var("grand_lodges", tostring(building_count("hotel_button_0", "upgrade", 3)))
    mind_materials()
    level_progress()
end

function OnUpgradeComplete(building)
    loc_bump("upgrades")
end

function OnBuild(building) play_sound("place_building") end
function OnBuildComplete(building) end
function OnSellComplete(building) end
function OnDemolishComplete(building) end
function OnInsertTourist(building) level_guest_arrived() end
function OnRepairComplete(building) end
function OnTouristDrow(tourist) end
function OnLevelComplete() set_loc_var("ended", "1") end
