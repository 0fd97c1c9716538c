/*
 * Keeps the game's own record of each pointer and makes the SDL cursor behind it only when it is
 * needed. SetWindowCursor stores the choice in g_current, and ApplyWindowCursor carries it out
 * once video runs, through Realise. ReleaseSdlCursors drops the SDL side but keeps the records, so
 * a later ApplyWindowCursor can build the current one anew. Each handle in g_cursors is owned here
 * until DestroyWindowCursor deletes it.
 */
#include "platform/window/WindowCursor.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

struct sWindowCursor {
    bool arrow = false;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
    SDL_Cursor* sdl = nullptr;
    // The window system could not make it; not asked again until it restarts.
    bool refused = false;
};

namespace {

std::vector<sWindowCursor*> g_cursors;
WindowCursorHandle g_current = nullptr;

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

SDL_Cursor* MakeColorCursor(const sWindowCursor& cursor) {
    // SDL only reads the pixels while it makes the cursor.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(cursor.pixels.data()), cursor.width, cursor.height, 32, cursor.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_Cursor* made = SDL_CreateColorCursor(surface, cursor.hotX, cursor.hotY);
    SDL_FreeSurface(surface);
    return made;
}

bool Realise(sWindowCursor& cursor) {
    if (cursor.sdl)
        return true;
    if (cursor.refused || !VideoRunning())
        return false;
    cursor.sdl = cursor.arrow ? SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW) : MakeColorCursor(cursor);
    cursor.refused = cursor.sdl == nullptr;
    return cursor.sdl != nullptr;
}

void FreeSdlCursor(sWindowCursor& cursor) {
    // Once video has stopped, SDL has already freed its cursors, so the pointer is only forgotten.
    // Clearing refused lets the next start try again.
    if (cursor.sdl && VideoRunning())
        SDL_FreeCursor(cursor.sdl);
    cursor.sdl = nullptr;
    cursor.refused = false;
}

WindowCursorHandle Register(sWindowCursor* cursor) {
    g_cursors.push_back(cursor);
    return cursor;
}

} // namespace

WindowCursorHandle CreateColorWindowCursor(const uint32_t* argb, int width, int height, int hotX, int hotY) {
    if (!argb || width <= 0 || height <= 0 || width > kMaxWindowCursorSide || height > kMaxWindowCursorSide)
        return nullptr;
    auto* cursor = new sWindowCursor;
    cursor->width = width;
    cursor->height = height;
    // Keeps the hot spot on a pixel: in a picture 32 wide, 40 becomes 31 and -3 becomes 0.
    cursor->hotX = std::clamp(hotX, 0, width - 1);
    cursor->hotY = std::clamp(hotY, 0, height - 1);
    cursor->pixels.assign(argb, argb + static_cast<size_t>(width) * static_cast<size_t>(height));
    return Register(cursor);
}

WindowCursorHandle CreateArrowWindowCursor() {
    auto* cursor = new sWindowCursor;
    cursor->arrow = true;
    return Register(cursor);
}

void DestroyWindowCursor(WindowCursorHandle cursor) {
    // Looked up before it is touched, so a handle no longer listed is ignored rather than read.
    auto it = std::find(g_cursors.begin(), g_cursors.end(), cursor);
    if (!cursor || it == g_cursors.end())
        return;
    g_cursors.erase(it);
    // g_current must let go first, or it would point at deleted memory.
    if (g_current == cursor)
        SetWindowCursor(nullptr);
    FreeSdlCursor(*cursor);
    delete cursor;
}

void SetWindowCursor(WindowCursorHandle cursor) {
    g_current = cursor;
    ApplyWindowCursor();
}

WindowCursorHandle GetWindowCursor() { return g_current; }

bool IsWindowPointerShown() { return VideoRunning() && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

bool IsWindowCursorRealised(WindowCursorHandle cursor) { return cursor && cursor->sdl; }

bool IsArrowWindowCursor(WindowCursorHandle cursor) { return cursor && cursor->arrow; }

void ApplyWindowCursor() {
    if (!VideoRunning())
        return;
    if (g_current && Realise(*g_current))
        SDL_SetCursor(g_current->sdl);
    // Depends on the choice and not on whether Realise worked, so a refused cursor leaves SDL's
    // previous one showing.
    SDL_ShowCursor(g_current ? SDL_ENABLE : SDL_DISABLE);
}

void ReleaseSdlCursors() {
    for (sWindowCursor* cursor : g_cursors)
        FreeSdlCursor(*cursor);
}
