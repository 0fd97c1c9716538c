// The least a program of the game's kind holds in memory while it shows a
// level: the window with alpha, depth and stencil and a compatibility GL
// context, the OpenAL device with a context, and as many texture pixels as
// the game gave its device (the first argument, in KB), uploaded in 256 x 256
// levels and drawn once, so that the driver holds them as it holds the
// game's. It then says so and closes everything again.
#include <malloc.h>
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    // The heap settings the game makes at its start, so both sides pay the
    // same for the driver's per-frame memory.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    const long kilobytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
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
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* sound = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!sound)
        return 1;
    alcMakeContextCurrent(sound);

    // One level's pixels at a time: the program keeps no copy of its own.
    constexpr int kSide = 256;
    constexpr long kLevelKb = kSide * kSide * 4 / 1024;
    std::vector<GLuint> names(static_cast<size_t>((kilobytes + kLevelKb - 1) / kLevelKb));
    if (!names.empty())
        glGenTextures(static_cast<GLsizei>(names.size()), names.data());
    {
        std::vector<unsigned char> level(kSide * kSide * 4, 0x80);
        for (GLuint name : names) {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
        }
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    for (GLuint name : names) {
        glBindTexture(GL_TEXTURE_2D, name);
        glBegin(GL_TRIANGLES);
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(1, 0), glVertex2f(-0.9f, -1);
        glTexCoord2f(0, 1), glVertex2f(-1, -0.9f);
        glEnd();
    }
    SDL_GL_SwapWindow(window);
    glFinish();
    std::fprintf(stderr, "floor frame shown with %zu textures\n", names.size());

    if (!names.empty())
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(sound);
    alcCloseDevice(device);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
