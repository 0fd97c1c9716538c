// A busy level's frame drawn by the game against the floor of the same
// frame. The game runs in this process as the program runs it (its game
// main, services and application handler, on a game folder holding the
// sample content, headless at 1024 x 768 on Mesa's software renderer with
// two rasteriser threads unless LP_NUM_THREADS says otherwise); in place of
// the message loop the benchmark drives its frames. The largest location,
// the coast, is played into late: a player's profile, the map, the level
// with its goals read and started, then a lodge, cafe or bench on every
// free patch of land (the last few still being built, with their
// bars and dust), 200 holiday-makers and a suitcase tourist for each hotel
// on the roads, and the panel showing.
//
// The game's frame is the application's whole drawing of the scene, the
// cursor and the present, finished on the rasteriser (the device's Finish). The
// simulation step is left out of both sides: the game draws the same still
// frame each time, which the floor replays. The floor (busy_level_floor) is
// a bare SDL + GL program that reads the frame recorded once from the
// device layer (clip-space vertices with their final colours, the textures,
// the raster states) and draws it in the fewest calls that keep the
// picture (BusyLevelFloor.cpp). The figure is the median of the rounds'
// ratios, game over floor, each round timing both sides' frames in turn.
// The game's frames per second are measured apart, with the simulation
// step (a 60th of a second) in each frame: as its loop runs them (one frame
// simulated and drawn while the rasteriser finishes the one before), and
// each frame alone, finished before the next. Draw calls per frame of both
// sides are printed, and the buffers and textures given to GL per frame.
// The game's loop frame is also timed against the floor's frames run the
// same way (one frame queued on the rasteriser, the round's last finished),
// in alternating rounds: what a player's frame costs over the least a frame
// of that picture can cost on the same driver.
//
// Offscreen the present costs next to nothing; in an X window (SDL's x11
// driver, on Xvfb in bench.sh) it waits for the rasteriser and the X
// server's copy, and both sides then draw in the same kind of window, shown
// whole side by side. The summary rows say which.
// PELLORIN_BENCH_SHOTS=folder keeps the game's frame and the floor's as
// pictures there, to look at, and the recorded frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/render/BusyFrameFile.h"
#include "bench/support/Ratio.h"
#include "bench/support/SampleGame.h"
#include "engine/application/Entry.h"
#include "engine/render/DirectXGraphics.h"
#include "engine/scene/GameForm.h"
#include "engine/scene/SceneManager.h"
#include "framework/dialogs/EditBoxDialog.h"
#include "framework/profile/ProfileManager.h"
#include "game/level/Building.h"
#include "game/level/GameLevel.h"
#include "game/level/HumanWalker.h"
#include "game/level/MapGrid.h"
#include "game/level/SuitcaseWalker.h"
#include "game/shell/AwardWindow.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GameMain.h"
#include "game/shell/LevelMapForm.h"
#include "game/ui/GamePanel.h"
#include "game/ui/GoalsPanel.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxFrameRecord.h"
#include "platform/window/SystemWindow.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kLocation = "location6";
constexpr float kStep = 1.0f / 60.0f;
constexpr int kHolidayMakers = 200;
// Buildings the player has just ordered: still being built.
constexpr int kSitesInProgress = 4;
constexpr int kFramesPerRound = 8;

static_assert(sizeof(busyframe::Vertex) == sizeof(GfxRecordedVertex));
static_assert(sizeof(busyframe::Draw) == sizeof(GfxRecordedDraw));

// Where a window's picture shows on the X screen.
struct sScreenPoint {
    int x = 0;
    int y = 0;
};

// The floor program, driven line by line over two pipes.
class cFloorProcess {
public:
    // At, when given, is where the floor's window shows.
    bool Start(const std::string& frameFile, const std::optional<sScreenPoint>& at) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> args{PELLORIN_BUSY_FLOOR, frameFile};
        if (at) {
            args.push_back(std::to_string(at->x));
            args.push_back(std::to_string(at->y));
        }
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, PELLORIN_BUSY_FLOOR, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_to = fdopen(in[1], "w");
        m_from = fdopen(out[0], "r");
        if (rc != 0 || !m_to || !m_from)
            return false;
        const std::string ready = ReadLine();
        if (ready.rfind("ready ", 0) != 0)
            return false;
        calls = std::atoi(ready.c_str() + 6);
        return true;
    }
    ~cFloorProcess() {
        if (m_to) {
            std::fputs("quit\n", m_to);
            std::fclose(m_to);
        }
        if (m_from)
            std::fclose(m_from);
        int status = 0;
        if (m_pid > 0)
            waitpid(m_pid, &status, 0);
    }
    // Seconds the floor took for that many frames; negative on failure.
    double Frames(int n) {
        std::fprintf(m_to, "%d\n", n);
        std::fflush(m_to);
        const std::string line = ReadLine();
        return line.empty() ? -1.0 : std::atof(line.c_str());
    }
    // The same with one frame queued on the rasteriser, as the game's loop
    // keeps it, the last frame finished.
    double LoopFrames(int n) {
        std::fprintf(m_to, "loop %d\n", n);
        std::fflush(m_to);
        const std::string line = ReadLine();
        return line.empty() ? -1.0 : std::atof(line.c_str());
    }
    bool Shot(const std::string& path) {
        std::fprintf(m_to, "shot %s\n", path.c_str());
        std::fflush(m_to);
        return ReadLine() == "ok";
    }
    pid_t Pid() const { return m_pid; }
    int calls = 0;

private:
    std::string ReadLine() {
        char line[256];
        if (!std::fgets(line, sizeof line, m_from))
            return std::string();
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }
    pid_t m_pid = -1;
    FILE* m_to = nullptr;
    FILE* m_from = nullptr;
};

bool WriteFrame(const GfxFrameRecord& rec, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    busyframe::Header h;
    h.width = rec.width;
    h.height = rec.height;
    h.textures = static_cast<uint32_t>(rec.textures.size());
    h.draws = static_cast<uint32_t>(rec.draws.size());
    h.vertices = static_cast<uint32_t>(rec.vertices.size());
    bool ok = std::fwrite(&h, sizeof h, 1, f) == 1;
    for (const GfxRecordedTexture& t : rec.textures)
        ok = ok && std::fwrite(&t.width, 4, 1, f) == 1 && std::fwrite(&t.height, 4, 1, f) == 1 &&
             (t.pixels.empty() || std::fwrite(t.pixels.data(), 4, t.pixels.size(), f) == t.pixels.size());
    const size_t draws = rec.draws.size(), vertices = rec.vertices.size();
    ok = ok && (draws == 0 || std::fwrite(rec.draws.data(), sizeof(GfxRecordedDraw), draws, f) == draws);
    ok = ok && (vertices == 0 || std::fwrite(rec.vertices.data(), sizeof(GfxRecordedVertex), vertices, f) == vertices);
    return std::fclose(f) == 0 && ok;
}

// The last presented frame as a PPM picture.
void WriteGameShot(const std::string& path) {
    cGfxDevice* d = cDirectXGraphics::GetGfxDevice();
    const GfxPresentParams& p = d->GetPresentParams();
    std::vector<uint32_t> px;
    if (!d->ReadPixels(nullptr, 0, 0, static_cast<int>(p.backBufferWidth), static_cast<int>(p.backBufferHeight), px))
        return;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%u %u\n255\n", p.backBufferWidth, p.backBufferHeight);
    for (uint32_t argb : px) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                                      static_cast<unsigned char>(argb)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

struct sBusyRun {
    benchmark::State* state = nullptr;
    fs::path folder;
    std::string error;
};
sBusyRun* g_run = nullptr;

void Frame(cGameApplication& game, float step = kStep) {
    game.Update(step);
    game.RenderFrame();
}

template <class Condition>
bool FramesUntil(cGameApplication& game, Condition done, int frames) {
    for (int i = 0; i < frames && !done(); ++i)
        Frame(game);
    return done();
}

// Where a building of the kind stands when placed at cell 0: its size and
// its offset from the cell named.
bool ProbeFootprint(cGameLevel& level, const std::string& kind, CellRect& shape) {
    cMapGrid& grid = level.GetGrid();
    for (int32_t index = 0; index < grid.GetCellCount(); ++index) {
        const MapCell* cell = grid.GetCell(index);
        if (!cell || cell->state != kCellFree)
            continue;
        const size_t before = grid.GetBuildingCount();
        auto* probe = dynamic_cast<cBuilding*>(grid.PlaceBuilding(index, kind, true));
        if (!probe)
            return false;
        const CellRect rect = grid.GetFootprint(before);
        const int32_t x = index % grid.GetWidth(), y = index / grid.GetWidth();
        shape = {rect.x0 - x, rect.y0 - y, rect.x1 - x, rect.y1 - y};
        level.RemoveBuilding(probe);
        return true;
    }
    return false;
}

// Every free patch of dry land gets a building, the kinds taken in turn;
// the last few are orders still being built.
int PlaceLateBuildings(cGameLevel& level, std::vector<cBuilding*>& hotels) {
    // No boathouse: they stand on the shore, and two of them would end the level.
    const std::vector<std::string> kinds = {"hotel_button_0", "income_button_0", "raiting_button_0", "hotel_button_0",
                                            "raiting_button_1"};
    std::vector<std::pair<std::string, CellRect>> shapes;
    for (const std::string& kind : kinds) {
        CellRect shape;
        if (ProbeFootprint(level, kind, shape))
            shapes.emplace_back(kind, shape);
    }
    Frame(*cGameApplication::s_instance); // the probes go
    cMapGrid& grid = level.GetGrid();
    const int32_t w = grid.GetWidth(), h = grid.GetHeight();
    auto fits = [&](const CellRect& r) {
        if (r.x0 < 0 || r.y0 < 0 || r.x1 > w || r.y1 > h)
            return false;
        // A free cell beside the building keeps a way round it.
        for (int32_t y = r.y0; y < r.y1; ++y)
            for (int32_t x = r.x0; x < r.x1; ++x) {
                const MapCell* c = grid.GetCell(y * w + x);
                if (!c || c->state != kCellFree || !c->available || c->water)
                    return false;
            }
        return true;
    };
    std::vector<int32_t> spots;
    std::vector<size_t> kindOf;
    size_t next = 0;
    for (int32_t index = 0; index < grid.GetCellCount() && !shapes.empty(); ++index) {
        const int32_t x = index % w, y = index / w;
        const auto& [kind, shape] = shapes[next % shapes.size()];
        const CellRect r{x + shape.x0, y + shape.y0, x + shape.x1, y + shape.y1};
        if (!fits(r))
            continue;
        const size_t before = grid.GetBuildingCount();
        auto* building = dynamic_cast<cBuilding*>(grid.PlaceBuilding(index, kind, true));
        if (!building)
            continue;
        if (grid.GetFootprint(before) != r)
            continue;
        building->SetOwned(true);
        if (kind.rfind("hotel", 0) == 0)
            hotels.push_back(building);
        spots.push_back(index);
        kindOf.push_back(next % shapes.size());
        ++next;
    }
    // The newest orders: taken down again and ordered as a player orders them.
    for (int i = 0; i < kSitesInProgress && !spots.empty(); ++i) {
        const int32_t index = spots.back();
        const std::string kind = shapes[kindOf.back()].first;
        spots.pop_back();
        kindOf.pop_back();
        if (auto* standing = dynamic_cast<cBuilding*>(grid.BuildingAt(index))) {
            std::erase(hotels, standing);
            level.RemoveBuilding(standing);
            Frame(*cGameApplication::s_instance);
            grid.PlaceBuilding(index, kind, false);
        }
    }
    return static_cast<int>(grid.GetBuildingCount());
}

// A player reads a new award and closes its window and the awards room
// behind it; answers whether one was open.
bool CloseAwards(cGameObject* object, cGameApplication& game) {
    bool closed = false;
    if (auto* award = dynamic_cast<cAwardWindow*>(object); award && award->IsVisible()) {
        award->OnOk(nullptr);
        closed = true;
    }
    for (cGameObject* child : std::vector<cGameObject*>(object->GetChildren().begin(), object->GetChildren().end()))
        closed = CloseAwards(child, game) || closed;
    return closed;
}

void CloseAwards(cGameApplication& game) {
    for (int i = 0; i < 10; ++i) {
        bool closed = CloseAwards(cSceneManager::Instance()->GetRoot(), game);
        if (cAwardRoom* room = game.GetAwardRoom(); room && room->IsVisible()) {
            room->OnOk(nullptr);
            closed = true;
        }
        if (!closed)
            return;
        FramesUntil(game, [] { return false; }, 60);
    }
}

bool Fail(const std::string& why) {
    g_run->error = why;
    return false;
}

// Into the coast as a player gets there, late in the level.
bool PlayIntoTheLevel(cGameApplication& game) {
    // Only the menu exists at first; the map and the level's panel are built as the player opens them.
    if (!FramesUntil(game, [&] { return game.GetMainMenu() != nullptr; }, 600))
        return Fail("the main menu was not built");
    // A new player types a name into the main menu's name entry.
    cEditBoxDialog* nameEntry = nullptr;
    FramesUntil(
        game,
        [&] {
            cGameObject* camera = cSceneManager::Instance()->GetCamera();
            nameEntry = camera ? dynamic_cast<cEditBoxDialog*>(camera->FindChild(cEditBoxDialog::kFormName)) : nullptr;
            return nameEntry != nullptr;
        },
        600);
    if (!nameEntry)
        return Fail("the main menu asked for no name");
    nameEntry->FillField("Sam");
    cGameObject* ok = nameEntry->FindByPath(cEditBoxDialog::kOkPath);
    if (!ok)
        return Fail("the name entry has no OK");
    ok->FireEvent("on_click");
    if (!FramesUntil(game, [] { return cProfileManager::Instance()->GetCurrentProfile() != nullptr; }, 60))
        return Fail("no current player");
    FramesUntil(game, [] { return false; }, 30);
    game.OnPlay(nullptr);
    FramesUntil(game, [] { return false; }, 90);
    if (!game.GetLevelMap())
        return Fail("Play opened no levels map");
    // As a click on the location does: the map's panel goes, the map zooms
    // in and closes, and the level runs.
    game.GetLevelMap()->StartLocation(kLocation);
    if (!FramesUntil(game, [&] { return game.GetLevel() && game.GetLevel()->GetState() == cGameForm::kWorking; }, 600))
        return Fail("the level did not open");
    FramesUntil(game, [] { return false; }, 60);
    cGamePanel* panel = game.GetGamePanel();
    if (!panel)
        return Fail("the level has no panel");
    panel->GetGoals().OnOkClick(nullptr);
    FramesUntil(game, [] { return false; }, 30);
    panel->OnStartClick(nullptr);
    if (!FramesUntil(game, [&] { return game.GetLevel()->IsGameStarted(); }, 1200))
        return Fail("the level did not start");
    return true;
}

bool FillTheLevel(cGameApplication& game, int& buildings) {
    cGameLevel& level = *game.GetLevel();
    std::vector<cBuilding*> hotels;
    buildings = PlaceLateBuildings(level, hotels);
    // Half a minute of play in tenths of a second: the sites start, and
    // the holiday-makers set out a few at a time, so they spread along the
    // roads; the suitcase tourists head for their hotels.
    for (cBuilding* hotel : hotels)
        cSuitcaseWalker::Spawn(hotel, &level);
    for (int frame = 0; frame < 300; ++frame) {
        for (int i = 0; i < 4 && cHumanWalker::GetLiveCount() < kHolidayMakers; ++i)
            cHumanWalker::Spawn(&level);
        Frame(game, 0.1f);
        if (frame % 10 == 9)
            CloseAwards(game);
    }
    // The clock shows a level well on.
    level.SetElapsed(420.0f);
    CloseAwards(game);
    Frame(game);
    // Those whose walks ended in the last frames are replaced before the measurement.
    for (int i = 0; i < kHolidayMakers && cHumanWalker::GetLiveCount() < kHolidayMakers; ++i)
        cHumanWalker::Spawn(&level);
    if (cHumanWalker::GetLiveCount() < kHolidayMakers)
        return Fail(std::string("only ")
                        .append(std::to_string(cHumanWalker::GetLiveCount()))
                        .append(" holiday-makers could walk"));
    if (level.IsCompleted())
        return Fail("the level ended before the measurement");
    return true;
}

double ThreadlessSeconds(bench::Clock::time_point t0) { return bench::Seconds(t0, bench::Clock::now()); }

// The pixels a recorded frame shades on the back buffer, in screens: every
// triangle's area inside its scissor box (or the picture), and the colour
// clears apart. What is drawn over something already drawn counts again.
struct sShaded {
    double draws = 0.0, clears = 0.0;
};

double ClippedArea(std::vector<std::array<double, 2>> polygon, const double box[4]) {
    // Sutherland-Hodgman against the box's four edges, then the shoelace formula.
    for (int edge = 0; edge < 4 && !polygon.empty(); ++edge) {
        const int axis = edge % 2;
        const double limit = box[edge];
        const double keep = edge < 2 ? 1.0 : -1.0; // left and top keep what is past them, right and bottom what is before
        std::vector<std::array<double, 2>> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const auto& a = polygon[i];
            const auto& b = polygon[(i + 1) % polygon.size()];
            const bool inA = (a[axis] - limit) * keep >= 0.0, inB = (b[axis] - limit) * keep >= 0.0;
            if (inA)
                out.push_back(a);
            if (inA != inB) {
                const double t = (limit - a[axis]) / (b[axis] - a[axis]);
                out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
            }
        }
        polygon = std::move(out);
    }
    double twice = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const auto& a = polygon[i];
        const auto& b = polygon[(i + 1) % polygon.size()];
        twice += a[0] * b[1] - a[1] * b[0];
    }
    return std::abs(twice) / 2.0;
}

sShaded ShadedScreens(const GfxFrameRecord& record) {
    sShaded shaded;
    const double w = record.width, h = record.height;
    for (const GfxRecordedDraw& d : record.draws) {
        if (d.target != 0)
            continue;
        if (d.clear) {
            if (d.clear & GL_COLOR_BUFFER_BIT)
                shaded.clears += 1.0;
            continue;
        }
        const bool scissor = d.scissor[0] != 0 || d.scissor[1] != 0 || d.scissor[2] != 0 || d.scissor[3] != 0;
        const double box[4] = {scissor ? d.scissor[0] : 0.0, scissor ? d.scissor[1] : 0.0,
                               scissor ? d.scissor[0] + d.scissor[2] : w, scissor ? d.scissor[1] + d.scissor[3] : h};
        double area = 0.0;
        for (uint32_t i = 0; i + 2 < d.vertexCount; i += 3) {
            std::vector<std::array<double, 2>> triangle;
            for (uint32_t k = 0; k < 3; ++k) {
                const GfxRecordedVertex& v = record.vertices[d.firstVertex + i + k];
                if (v.w <= 0.0f)
                    break;
                // Rows top first in the recorded clip space.
                triangle.push_back({(v.x / v.w * 0.5 + 0.5) * w, (v.y / v.w * 0.5 + 0.5) * h});
            }
            if (triangle.size() == 3)
                area += ClippedArea(std::move(triangle), box);
        }
        shaded.draws += area / (w * h);
    }
    return shaded;
}

// CPU seconds a process's threads have used so far: the rasteriser's
// (Mesa names them "llvmpipe-N") and all the others'. Shows which side of
// the driver a frame's time goes to, on both sides of the comparison.
struct sThreadTimes {
    double raster = 0.0, other = 0.0;
};

sThreadTimes ThreadTimes(pid_t pid) {
    sThreadTimes times;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code ec;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, ec)) {
        char comm[64] = {};
        if (FILE* f = std::fopen((task.path() / "comm").c_str(), "r")) {
            if (!std::fgets(comm, sizeof comm, f))
                comm[0] = 0;
            std::fclose(f);
        }
        FILE* f = std::fopen((task.path() / "stat").c_str(), "r");
        if (!f)
            continue;
        char line[1024] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        const char* rest = read ? std::strrchr(line, ')') : nullptr;
        unsigned long long utime = 0, stime = 0;
        if (!rest || std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                                 &stime) != 2)
            continue;
        const double seconds = static_cast<double>(utime + stime) / tick;
        (std::strncmp(comm, "llvmpipe", 8) == 0 ? times.raster : times.other) += seconds;
    }
    return times;
}

// In an X window both programs' windows must show whole, as a player's
// window does: a covered window costs the X server no copy at its swaps.
// The game's window moves to the screen's left edge and the floor's goes
// beside it, each with room for the window manager's frame. Empty when the
// screen is too narrow for both (error set).
std::optional<sScreenPoint> PlaceWindowsSideBySide(int width, int height) {
    constexpr int kFrameRoom = 64;
    int screenWidth = 0, screenHeight = 0;
    GetDesktopSize(screenWidth, screenHeight);
    if (2 * (width + kFrameRoom) > screenWidth || height + kFrameRoom > screenHeight) {
        g_run->error = "the X screen (" + std::to_string(screenWidth) + " x " + std::to_string(screenHeight) +
                       ") cannot show the game's window and the floor's side by side";
        return std::nullopt;
    }
    SetGameWindowMode(kFrameRoom / 2, kFrameRoom / 2, width, height, false);
    return sScreenPoint{width + kFrameRoom + kFrameRoom / 2, kFrameRoom / 2};
}

void MeasureBusyLevel(cGameApplication& game) {
    benchmark::State& state = *g_run->state;
    int buildings = 0;
    if (!PlayIntoTheLevel(game) || !FillTheLevel(game, buildings))
        return;
    // Counted before the measurement: walks that end during it are not replaced.
    const int holidayMakers = cHumanWalker::GetLiveCount();
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string video = driver ? driver : "";
    const std::string where = video == "offscreen" ? " (offscreen)"
                              : video == "x11"     ? " (in an X window)"
                                                   : " (in a window, video driver \"" + video + "\")";
    cGfxDevice* device = cDirectXGraphics::GetGfxDevice();
    const GfxPresentParams& present = device->GetPresentParams();

    // The frame the floor replays, and the draw calls of the game's frame.
    GfxFrameRecord record;
    record.width = present.backBufferWidth;
    record.height = present.backBufferHeight;
    game.RenderFrame();
    const GfxStats before = device->GetStats();
    device->SetFrameRecord(&record);
    game.RenderFrame();
    device->SetFrameRecord(nullptr);
    // What the driver is given, and what the game asked the device for.
    const uint64_t gameCalls = device->GetStats().glDraws - before.glDraws;
    const uint64_t deviceDraws = device->GetStats().drawCalls - before.drawCalls;
    const sShaded shaded = ShadedScreens(record);
    const std::string frameFile = (g_run->folder / "busy_frame.bin").string();
    if (!WriteFrame(record, frameFile)) {
        g_run->error = "the frame could not be written";
        return;
    }
    std::optional<sScreenPoint> floorAt;
    if (video == "x11" &&
        !(floorAt = PlaceWindowsSideBySide(static_cast<int>(record.width), static_cast<int>(record.height))))
        return;
    cFloorProcess floor;
    if (!floor.Start(frameFile, floorAt)) {
        g_run->error = "the floor program did not start";
        return;
    }
    if (const char* shots = std::getenv("PELLORIN_BENCH_SHOTS"); shots && *shots) {
        std::error_code ec;
        fs::copy_file(frameFile, fs::path(shots) / "busy_frame.bin", fs::copy_options::overwrite_existing, ec);
        game.RenderFrame();
        WriteGameShot(std::string(shots) + "/busy_game.ppm");
        floor.Shot(std::string(shots) + "/busy_floor.ppm");
    }

    auto gameFrames = [&](int n) {
        const auto t0 = bench::Clock::now();
        for (int i = 0; i < n; ++i) {
            game.RenderFrame();
            device->Finish();
        }
        return ThreadlessSeconds(t0);
    };
    gameFrames(kFramesPerRound);
    floor.Frames(kFramesPerRound);
    bench::cRatio ratio("busy level frame: game vs floor (same triangles, fewest calls)" + where, 1.5);
    bool gameFirst = true;
    for (auto _ : state) {
        double ours = 0.0, base = 0.0;
        if (gameFirst) {
            ours = gameFrames(kFramesPerRound);
            base = floor.Frames(kFramesPerRound);
        } else {
            base = floor.Frames(kFramesPerRound);
            ours = gameFrames(kFramesPerRound);
        }
        gameFirst = !gameFirst;
        if (base <= 0.0) {
            g_run->error = "the floor program stopped";
            return;
        }
        ratio.Add(ours / kFramesPerRound, base / kFramesPerRound);
    }
    ratio.Report(state);

    // Where each side's frame goes: its main thread and the rasteriser's threads.
    constexpr int kCpuFrames = 60;
    const GfxStats s0 = device->GetStats();
    const sThreadTimes g0 = ThreadTimes(::getpid());
    gameFrames(kCpuFrames);
    const sThreadTimes g1 = ThreadTimes(::getpid());
    const GfxStats s1 = device->GetStats();
    const sThreadTimes f0 = ThreadTimes(floor.Pid());
    floor.Frames(kCpuFrames);
    const sThreadTimes f1 = ThreadTimes(floor.Pid());
    const double perFrame = 1e3 / kCpuFrames;

    // Each frame alone: the simulation step and the drawing, finished on the
    // rasteriser before the next begins. This is a frame's latency, not the
    // rate the game runs at.
    std::vector<double> frames;
    for (int i = 0; i < 120; ++i) {
        const auto t0 = bench::Clock::now();
        Frame(game);
        device->Finish();
        frames.push_back(ThreadlessSeconds(t0));
    }
    // Frames per second as the game's loop makes them: the simulation and the
    // drawing of one frame go on while the rasteriser finishes the one before
    // (the device keeps at most one frame queued). Rounds of frames back to
    // back, each round waiting for its last frame, give the spread.
    // Each round of the loop alternates with a round of the floor's frames.
    constexpr int kLoopRounds = 15, kLoopFrames = 16;
    std::vector<double> loopFrames, floorLoopFrames;
    bench::cRatio loopRatio("busy level: a frame in the game's loop (update + draw) vs the floor's frame" + where, 1.2);
    const GfxStats loop0 = device->GetStats();
    for (int r = 0; r < kLoopRounds; ++r) {
        double base = r % 2 == 0 ? floor.LoopFrames(kLoopFrames) : 0.0;
        const auto t0 = bench::Clock::now();
        for (int i = 0; i < kLoopFrames; ++i)
            Frame(game);
        device->Finish();
        loopFrames.push_back(ThreadlessSeconds(t0) / kLoopFrames);
        if (r % 2 == 1)
            base = floor.LoopFrames(kLoopFrames);
        if (base <= 0.0) {
            g_run->error = "the floor program stopped";
            return;
        }
        floorLoopFrames.push_back(base / kLoopFrames);
        loopRatio.Add(loopFrames.back(), base / kLoopFrames);
    }
    const GfxStats loop1 = device->GetStats();
    const double loopedFrames = static_cast<double>(kLoopRounds * kLoopFrames);
    const double looped = bench::Median(loopFrames);
    const double median = bench::Median(frames);
    const double low = bench::Quantile(frames, 0.25), high = bench::Quantile(frames, 0.75);
    bench::cRatio overFrame("busy level: a frame in the game's loop (update + draw) over 1/60 s" + where, 1.0);
    for (double frame : loopFrames)
        overFrame.Add(frame, 1.0 / 60.0);
    overFrame.Report(state, "frame_");
    loopRatio.Report(state, "loop_");
    state.counters["game_draw_calls"] = static_cast<double>(gameCalls);
    state.counters["game_device_draws"] = static_cast<double>(deviceDraws);
    state.counters["floor_draw_calls"] = floor.calls;
    state.counters["triangles"] = static_cast<double>(record.vertices.size() / 3);
    state.counters["screens_shaded"] = shaded.draws;
    state.counters["buildings"] = buildings;
    state.counters["holiday_makers"] = holidayMakers;
    state.counters["game_fps"] = 1.0 / looped;
    state.counters["game_fps_one_by_one"] = 1.0 / median;
    std::printf("busy level: %d buildings, %d holiday-makers; draw calls per frame: game %llu (of %llu draws "
                "asked of the device), floor %d; "
                "%zu triangles, %zu textures, %u draws into targets, %u not recorded; "
                "pixels drawn into the picture: %.2f screens, and %.0f colour clears; "
                "in the game's loop %.2f ms a frame (%.1f fps), in the floor's %.2f ms; "
                "each frame alone, finished before the next, %.2f ms median (%.1f), quartiles %.2f - %.2f ms; "
                "CPU per drawn frame: game %.2f ms on its other threads, %.2f ms rasterising; "
                "floor %.2f ms and %.2f ms; uploads per drawn frame: %.1f textures, %.1f buffers; "
                "in the loop: %.1f buffers of %.2f MB a frame%s\n",
                buildings, holidayMakers, static_cast<unsigned long long>(gameCalls),
                static_cast<unsigned long long>(deviceDraws), floor.calls,
                record.vertices.size() / 3, record.textures.size(), record.targetDraws, record.skipped, shaded.draws,
                shaded.clears, looped * 1e3,
                1.0 / looped, bench::Median(floorLoopFrames) * 1e3, median * 1e3, 1.0 / median, low * 1e3,
                high * 1e3, (g1.other - g0.other) * perFrame, (g1.raster - g0.raster) * perFrame,
                (f1.other - f0.other) * perFrame, (f1.raster - f0.raster) * perFrame,
                static_cast<double>(s1.textureUploads - s0.textureUploads) / kCpuFrames,
                static_cast<double>(s1.bufferUploads + s1.batchUploads - s0.bufferUploads - s0.batchUploads) /
                    kCpuFrames,
                static_cast<double>(loop1.bufferUploads + loop1.batchUploads - loop0.bufferUploads - loop0.batchUploads) /
                    loopedFrames,
                static_cast<double>(loop1.bufferBytes + loop1.batchBytes - loop0.bufferBytes - loop0.batchBytes) /
                    loopedFrames / (1024.0 * 1024.0),
                where.c_str());
}

void BM_BusyLevel(benchmark::State& state) {
    sBusyRun run;
    run.state = &state;
    run.folder = fs::temp_directory_path() / std::string("pellorin-busy-").append(std::to_string(::getpid()));
    if (!bench::MakeSampleGameFolder(run.folder, fs::path(PELLORIN_SOURCE_DIR) / "data", PELLORIN_SAMPLE_DATA)) {
        state.SkipWithError("the game folder could not be made");
        return;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("XDG_DATA_HOME", (run.folder / "user").c_str(), 1);
    setenv(cGameApplication::kSkipLoadingVariable, "1", 1);
    // Every run plays the same level into the same state: with the clock's
    // seed the walkers, breakdowns and drownings, and so the frame measured,
    // differed from run to run.
    setenv(cGameApplication::kSeedVariable, "1", 0);
    const fs::path before = fs::current_path();
    fs::current_path(run.folder);
    g_run = &run;
    SetGameLoopRunner(&MeasureBusyLevel);
    RegisterGameMain(&GameMain);
    const int result = WinMain(nullptr, nullptr, "", 0);
    SetGameLoopRunner(nullptr);
    g_run = nullptr;
    fs::current_path(before);
    std::error_code ec;
    fs::remove_all(run.folder, ec);
    if (result != 0 && run.error.empty())
        run.error = std::string("the game ended with ").append(std::to_string(result));
    if (!run.error.empty()) {
        bench::AppendSkipped("busy level frame: game vs floor (same triangles, fewest calls)", run.error);
        state.SkipWithError(run.error.c_str());
    }
}

} // namespace

BENCHMARK(BM_BusyLevel)->Iterations(21)->Unit(benchmark::kMillisecond);
