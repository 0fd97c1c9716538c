/*
 * Turns a level's XML settings into live state: properties, available building kinds, standing
 * buildings, cells and timed events. LoadSettings first clears what an earlier load left, then
 * walks the root's children in file order and passes each section to its reader. Steps that need
 * the complete result, such as sorting the events and dressing the road tiles, come after the
 * walk. A null root takes the same path and so leaves a level without settings.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/PropertyValue.h"
#include "engine/core/XmlNode.h"
#include "engine/resources/XmlResource.h"
#include "engine/scene/SceneManager.h"
#include "game/level/Building.h"
#include "game/level/BuildingManager.h"
#include "game/level/GameLevel.h"
#include "game/level/GameSide.h"
#include "game/level/LevelEvent.h"
#include "game/level/RoadTiles.h"
#include "game/progress/GameProfile.h"

// The settings file: the level's numbers, the kinds the player may build,
// the standing buildings, the special cells and the timed events.

namespace {

// The match is exact: "true" or "1" counts as false.
bool IsTrue(const cXmlNode* attribute) { return attribute->m_value == "True"; }

struct sEventRecord {
    float time = 0.0f;
    float duration = 0.0f;
    std::string type;
    std::string target;
    // Set once the target has been handed to an earlier event of the same time and type, so that
    // ReadEvents makes no second event from this record.
    bool merged = false;
};

sEventRecord ReadEventRecord(const cXmlNode& element) {
    sEventRecord record;
    for (const cXmlNode* a = element.GetFirstAttribute(); a; a = a->GetNext()) {
        // atof gives 0 for text that is no number, but it also accepts "nan" and "inf", which
        // ReadEvents sorts out. A missing attribute keeps the default of 0.
        if (a->m_name == "time")
            record.time = static_cast<float>(std::atof(a->m_value.c_str()));
        else if (a->m_name == "duration")
            record.duration = static_cast<float>(std::atof(a->m_value.c_str()));
        else if (a->m_name == "type")
            record.type = a->m_value;
        else if (a->m_name == "target")
            record.target = a->m_value;
    }
    return record;
}

// A settings file placing more buildings than this is refused whole: every
// building costs a scene object and a pass over the roads, and the largest
// level stands a dozen.
constexpr size_t kMaxSettingsBuildings = 1000;

// The "building" elements of every "buildings" element.
size_t CountSettingsBuildings(const cXmlNode* root) {
    // The sum runs over all sections: two "buildings" elements of 600 each make 1200 and go over
    // the limit. A null root counts as 0.
    size_t count = 0;
    for (const cXmlNode* child = root ? root->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (child->m_name == "buildings")
            for (const cXmlNode* b = child->GetFirstChild(); b; b = b->GetNext())
                count += b->m_name == "building" ? 1 : 0;
    return count;
}

} // namespace

void cGameLevel::LoadSettings(const std::string& resource) {
    cResourcePtr<cXmlResource> xml(resource);
    if (!xml)
        LOG_ERR("Level \"%s\": settings \"%s\" not found; the level starts without them", GetName().c_str(),
                resource.c_str());
    // Called even without a file, since the other overload also drops the events and the available
    // kinds of the previous load.
    LoadSettings(xml ? &xml->GetDocument().GetRoot() : nullptr);
}

void cGameLevel::LoadSettings(const cXmlNode* root) {
    // Counted before anything is placed, so a refused file leaves no half-built level. 1000
    // buildings pass, 1001 do not, and with the root go the file's cells, events and properties
    // too.
    if (const size_t buildings = CountSettingsBuildings(root); buildings > kMaxSettingsBuildings) {
        LOG_ERR("Level \"%s\": settings with %zu buildings refused (at most %zu); the level starts without them",
                GetName().c_str(), buildings, kMaxSettingsBuildings);
        root = nullptr;
    }
    // ReadEvents only appends and MakeAvailable only adds, so a reload has to clear both lists and
    // the catalogue first, or the old entries would stay beside the new ones.
    RetireEvents(m_timedEvents);
    m_pendingEvents.clear();
    cBuildingManager* catalogue = cBuildingManager::Instance();
    catalogue->ClearAvailability();
    iGamePanel* panel = cGameSide::Get().panel;
    for (const cXmlNode* child = root ? root->GetFirstChild() : nullptr; child; child = child->GetNext()) {
        if (child->m_name == "settings") {
            // Each attribute name is taken as the name of a level property, so the file can set
            // properties without code for them here.
            for (const cXmlNode* a = child->GetFirstAttribute(); a; a = a->GetNext())
                Properties().SetByNameCStr(a->m_name, a->m_value.c_str());
        } else if (child->m_name == "available_building_types") {
            for (const cXmlNode* b = child->GetFirstChild(); b; b = b->GetNext()) {
                if (b->m_name != "building")
                    continue;
                const cXmlNode* name = b->FindAttribute("name");
                catalogue->MakeAvailable(name ? name->m_value : std::string());
            }
            // Done once per section, after its last kind is available, and not for each kind.
            if (panel)
                panel->RefreshPages();
        } else if (child->m_name == "buildings") {
            for (const cXmlNode* b = child->GetFirstChild(); b; b = b->GetNext())
                if (b->m_name == "building")
                    ReadBuilding(*b);
        } else if (child->m_name == "cells") {
            for (const cXmlNode* c = child->GetFirstChild(); c; c = c->GetNext())
                if (c->m_name == "cell")
                    ReadCell(*c);
        } else if (child->m_name == "events") {
            ReadEvents(*child);
        }
    }
    // The frame looks only at the head of the pending events: the events of
    // a later "events" element must not wait behind later ones of an earlier.
    std::stable_sort(m_timedEvents.begin(), m_timedEvents.end(),
                     [](const auto& a, const auto& b) { return a->GetTime() < b->GetTime(); });
    ShowStockOnHud();
    // Laying a road re-tiles its neighbours already; only the overlay of
    // build mode has to show the new cells.
    if (m_grid.IsBuildMode())
        m_grid.RebuildOverlay();
    // Has to wait until all cells are read: a tile's model depends on its tile index and its
    // corner patches on the neighbouring cells, which a later "cell" element may still change.
    RefreshRoadPieces();
}

// Gives each road tile a child "piece" showing the model for its tile index: with "road_model" set
// to "road_", index 5 shows "road_5". The child is looked up by name first, so repeated calls
// reuse it. A field without "road_model" leaves the tiles as they are.
void cGameLevel::RefreshRoadPieces() {
    cGameObject* field = m_grid.GetField();
    const std::string model = field ? field->Properties().GetString("road_model") : std::string();
    if (model.empty())
        return;
    for (cRoadTile* tile : m_grid.GetRoadTiles()) {
        cGameObject* piece = tile->FindChild("piece");
        if (!piece)
            piece = cSceneManager::Instance()->CreateObject("geometry", "piece", tile);
        // A failed creation ends the whole pass, not just this tile.
        if (!piece)
            return;
        piece->SetModel(model + std::to_string(tile->GetTileIndex()));
        piece->LoadMaterials();
        AddRoadCornerFills(*tile, *piece, model);
    }
}

// A piece knows only its four sides, so where roads lie two cells deep
// (a boardwalk along a shore road) the ground would show through at each
// corner shared by four road cells, like the teeth of a comb. A small patch
// of road covers each corner whose two sides and diagonal neighbour are
// roads too.
void cGameLevel::AddRoadCornerFills(cRoadTile& tile, cGameObject& piece, const std::string& model) {
    const int32_t width = m_grid.GetWidth(), height = m_grid.GetHeight();
    // Cells are numbered row by row: at width 20, cell 45 is column 5, row 2.
    const int32_t column = tile.GetCellIndex() % width, row = tile.GetCellIndex() / width;
    auto isRoad = [&](int32_t x, int32_t y) {
        // Both coordinates are tested before they are folded into an index. At width 20, column -1
        // of row 2 would otherwise become 39, the last cell of row 1.
        const MapCell* cell = x >= 0 && y >= 0 && x < width && y < height ? m_grid.GetCell(y * width + x) : nullptr;
        return cell && cell->state == kCellRoad;
    };
    // Row 0 is the top of the map: "up" is the row above.
    static const struct {
        const char* name;
        int dx, dy;
    } kCorners[] = {{"ul", -1, -1}, {"ur", 1, -1}, {"dl", -1, 1}, {"dr", 1, 1}};
    for (const auto& corner : kCorners) {
        const std::string name = std::string("fill_") + corner.name;
        cGameObject* fill = piece.FindChild(name);
        // For the tile at column 5, row 2, corner "ul" asks for roads at (4, 2), (5, 1) and (4,
        // 1). The tile itself is a road already, so these three complete the block of four.
        const bool needed =
            isRoad(column + corner.dx, row) && isRoad(column, row + corner.dy) && isRoad(column + corner.dx, row + corner.dy);
        if (!needed) {
            // A patch no longer needed is hidden, not destroyed, and is found again by name if the
            // corner fills up later.
            if (fill)
                fill->SetVisible(false);
            continue;
        }
        if (!fill)
            fill = cSceneManager::Instance()->CreateObject("geometry", name, &piece);
        if (!fill)
            return;
        // An existing patch may have been hidden by an earlier pass.
        fill->SetVisible(true);
        // With the model "road_" and corner "ul" this gives "road_fill_ul".
        fill->SetModel(model + "fill_" + corner.name);
        fill->LoadMaterials();
    }
}

// Copies the profile's stock to the display, and does nothing until both the HUD and the profile
// exist.
void cGameLevel::ShowStockOnHud() {
    const cGameSide& side = cGameSide::Get();
    if (!side.hud || !side.profile)
        return;
    side.hud->SetMoneyText(side.profile->m_money);
    side.hud->SetMaterials(side.profile->m_materials);
    side.hud->SetWorkers(side.profile->m_workers, 0);
}

// Places one building and then applies its optional attributes. A missing index means cell 0, and
// a cell outside the grid is logged and skipped.
void cGameLevel::ReadBuilding(const cXmlNode& element) {
    const cXmlNode* indexText = element.FindAttribute("index");
    const cXmlNode* kindText = element.FindAttribute("type");
    const int32_t index = indexText ? TextToInt(indexText->m_value) : 0;
    const std::string kind = kindText ? kindText->m_value : std::string();
    if (index < 0 || index >= m_grid.GetCellCount()) {
        LOG_ERR("Level \"%s\": building \"%s\" at cell %i is outside the %i x %i grid, skipped", GetName().c_str(),
                kind.c_str(), index, m_grid.GetWidth(), m_grid.GetHeight());
        return;
    }
    // The owner flag and the properties are set through cBuilding, so when the grid places
    // nothing, or something of another class, the attributes are left unread.
    auto* building = dynamic_cast<cBuilding*>(m_grid.PlaceBuilding(index, kind, true));
    if (!building)
        return;
    for (const cXmlNode* a = element.GetFirstAttribute(); a; a = a->GetNext()) {
        if (a->m_name == "player_own") {
            building->SetOwned(IsTrue(a));
        } else if (a->m_name == "cost") {
            // One cost fills both ends of the range: "500" makes the minimum and the maximum 500.
            building->Properties().SetByName("min_cost", a->m_value);
            building->Properties().SetByName("max_cost", a->m_value);
        } else if (a->m_name == "upgrade") {
            building->Properties().SetByName("upgrade", a->m_value);
        }
    }
}

// Gathers all attributes first and changes the grid afterwards, so their order in the element does
// not matter. A missing index means cell 0.
void cGameLevel::ReadCell(const cXmlNode& element) {
    bool unavailable = false, water = false, road = false, work = false;
    std::string cellType;
    int32_t index = 0;
    for (const cXmlNode* a = element.GetFirstAttribute(); a; a = a->GetNext()) {
        if (a->m_name == "index") {
            // Clamped: a number past the int range must not wrap onto a cell of the grid.
            index = TextToInt(a->m_value);
            // A negative index drops the element without a message, while one past the end is
            // logged below.
            if (index < 0)
                return;
        } else if (a->m_name == "unavailable") {
            unavailable = unavailable || IsTrue(a);
        } else if (a->m_name == "water") {
            water = water || IsTrue(a);
        } else if (a->m_name == "road") {
            road = road || IsTrue(a);
        } else if (a->m_name == "work") {
            work = work || IsTrue(a);
        } else if (IsTrue(a) && cBuildingManager::Instance()->FindCellTypeValue(a->m_name)) {
            // Any other attribute that is "True" and named like a known cell type sets the type;
            // with several, the last one wins.
            cellType = a->m_name;
        }
    }
    MapCell* cell = m_grid.EditCell(index);
    if (!cell) {
        LOG_ERR("Level \"%s\": cell %i is outside the %i x %i grid, skipped", GetName().c_str(), index,
                m_grid.GetWidth(), m_grid.GetHeight());
        return;
    }
    // Written in either case: a listed cell without "unavailable" becomes available, even if it
    // was not before. The water flag below works the same way, while "road" and "work" only ever
    // add.
    cell->available = !unavailable;
    if (!cellType.empty()) {
        cell->cellType = cellType;
        // A building placed before this element was read has to be told of the type as well.
        if (iGridBuilding* building = m_grid.BuildingAt(index))
            building->AddCellType(cellType);
    }
    cell->water = water ? 1 : 0;
    if (road)
        m_grid.PlaceRoad(index);
    // The depot is a rectangle of one cell: at width 20, index 45 gives {5, 2, 6, 3}.
    if (work)
        AddCarDepot({index % m_grid.GetWidth(), index / m_grid.GetWidth(), index % m_grid.GetWidth() + 1,
                     index / m_grid.GetWidth() + 1});
}

void cGameLevel::AddCarDepot(const CellRect& depot) {
    // Every load of the file names the same depots again: keep one each.
    if (std::find(m_carDepots.begin(), m_carDepots.end(), depot) != m_carDepots.end())
        return;
    // Tested after the search for duplicates, so loading the same file again with a full list logs
    // nothing.
    if (m_carDepots.size() >= kMaxCarDepots) {
        LOG_ERR("Level \"%s\": more than %zu car depots, the rest are ignored", GetName().c_str(), kMaxCarDepots);
        return;
    }
    m_carDepots.push_back(depot);
    // Reached only when the list has grown; a repeated or surplus depot returns earlier.
    InstallWalkerGround();
}

// Reads one "events" element in three steps: collect the valid records, sort them by time, then
// make one event for each group sharing time and type, with all their targets.
void cGameLevel::ReadEvents(const cXmlNode& events) {
    std::vector<sEventRecord> records;
    for (const cXmlNode* e = events.GetFirstChild(); e; e = e->GetNext()) {
        sEventRecord record = ReadEventRecord(*e);
        // A NaN time would break the ordering that the sort below relies on, so such records never
        // enter the list.
        if (!std::isfinite(record.time) || !std::isfinite(record.duration)) {
            LOG_ERR("Level \"%s\": event \"%s\" without a finite time or duration, skipped", GetName().c_str(),
                    record.type.c_str());
            continue;
        }
        records.push_back(std::move(record));
    }
    // Brings equal times next to each other, which the merging loop needs to stop at the first
    // different time. Being stable, it keeps targets in file order.
    std::stable_sort(records.begin(), records.end(),
                     [](const sEventRecord& a, const sEventRecord& b) { return a.time < b.time; });
    for (size_t i = 0; i < records.size(); ++i) {
        const sEventRecord& r = records[i];
        if (r.merged)
            continue;
        // An unknown type yields no event. Its record is passed over and the others still get
        // their turn.
        std::unique_ptr<cLevelEvent> event = LevelEventTable::CreateLevelEvent(r.type, "event", this);
        if (!event)
            continue;
        event->SetTime(r.time);
        event->SetDuration(r.duration);
        event->AddTarget(r.target);
        // Take three records at time 10: type A with target x, type B with y, type A with z. The
        // first makes an A event with x and z and marks the third as merged, the second makes a B
        // event, and the third is skipped. A merged event keeps the duration of its first record.
        for (size_t j = i + 1; j < records.size() && records[j].time == r.time; ++j) {
            if (!records[j].merged && records[j].type == r.type) {
                records[j].merged = true;
                event->AddTarget(records[j].target);
            }
        }
        // Sorted only within this element; LoadSettings orders the whole list once all sections
        // are read.
        m_timedEvents.push_back(std::move(event));
    }
}
