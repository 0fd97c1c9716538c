// The least a program of the game's kind does before its first frame: the
// window with alpha, depth and stencil and a compatibility GL context (as
// the device asks for), no vertical sync (the game's default), the OpenAL device
// with a context (opened on a thread of its own while the window and the GL
// context are made, as the game opens it), one frame shown: cleared, with one blended textured quad
// on it, since a program that shows pictures draws at least that, and the
// rasteriser's first triangle costs a compile no cache keeps; then it says
// so and closes them again.
#include <malloc.h>
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <future>
#include <utility>
#include <vector>

int main() {
    // The heap settings the game makes at its start, so both sides pay the
    // same for the driver's per-frame memory.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    auto opening = std::async(std::launch::async, [] {
        ALCdevice* opened = alcOpenDevice(nullptr);
        return std::make_pair(opened, opened ? alcCreateContext(opened, nullptr) : nullptr);
    });
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return 1;
    SDL_GL_SetSwapInterval(0);
    const auto [device, sound] = opening.get();
    if (!sound)
        return 1;
    alcMakeContextCurrent(sound);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    constexpr int kSide = 64;
    std::vector<uint32_t> pixels(kSide * kSide);
    for (int i = 0; i < kSide * kSide; ++i)
        pixels[static_cast<size_t>(i)] = ((i / kSide + i % kSide) / 8) % 2 ? 0xff2080c0u : 0x80f0e0a0u;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-0.5f, -0.5f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(0.5f, -0.5f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(0.5f, 0.5f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    // Immediate-mode vertices wait in the driver until something flushes
    // them. A window's swap does; the headless surface's swap does nothing,
    // and the quad, its state and its compile would come after the marker.
    // The game's draws reach the driver at the call.
    glFlush();
    SDL_GL_SwapWindow(window);
    // The benchmark stops its clock at this line, as at the game's line
    // after its first frame.
    std::fputs("first frame shown\n", stderr);

    glDeleteTextures(1, &texture);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(sound);
    alcCloseDevice(device);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
