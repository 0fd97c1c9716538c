// The floor of the busy-level benchmark: a bare SDL + GL program that draws
// the frame the game recorded (BusyFrameFile.h), the same triangles with the
// same textures, in as few draw calls as a careful hand would make. Every
// vertex sits in one static buffer, already in clip space; small shaders,
// one for each combination the frame uses, do what its stages do (texture
// times colour, texture alone or colour alone, the alpha test), and a draw
// whose pixels are all opaque is not blended. Draws that share every state
// become one call, and a draw moves back to join an earlier call of its
// state when nothing drawn in between overlaps it on screen, so the picture
// is the same while the calls are fewest.
//
// Usage: busy_level_floor FRAME_FILE [X Y]: its window shows at X, Y (where
// the system puts it without them). It answers "ready CALLS" on standard
// output once set up, then for each line "N" on standard input draws N
// frames (each cleared, drawn, swapped and finished) and answers the
// seconds they took; "shot FILE" writes the last frame as a PPM picture;
// "quit" or the end of input ends it.
#include <malloc.h>
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/render/BusyFrameFile.h"

namespace {

using busyframe::Draw;

// Everything of a draw but its vertices.
bool SameState(const Draw& a, const Draw& b) {
    return !a.clear && !b.clear && a.texture == b.texture && a.colourSource == b.colourSource && a.blend == b.blend &&
           (!a.blend || (a.blendSrc == b.blendSrc && a.blendDst == b.blendDst && a.blendSrcAlpha == b.blendSrcAlpha &&
                         a.blendDstAlpha == b.blendDstAlpha)) &&
           a.alphaTest == b.alphaTest && (!a.alphaTest || a.alphaRef == b.alphaRef) && a.depthTest == b.depthTest &&
           a.depthWrite == b.depthWrite && (!a.depthTest || a.depthFunc == b.depthFunc) && a.cullFace == b.cullFace &&
           (!a.texture || (a.linearFilter == b.linearFilter && a.wrapS == b.wrapS && a.wrapT == b.wrapT)) &&
           std::memcmp(a.scissor, b.scissor, sizeof(a.scissor)) == 0 && a.target == b.target;
}

bool Overlap(const float* a, const float* b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

struct Batch {
    Draw state;
    float bounds[4];
    std::vector<uint32_t> draws;
    GLint first = 0;
    GLsizei count = 0;
};

// A draw blended "over" whose every pixel has alpha 1 (an opaque texture,
// vertex colours of alpha 255) is the same drawn without blending, which a
// careful hand does.
void DropNeedlessBlends(busyframe::Frame& frame) {
    std::vector<int8_t> opaque(frame.textures.size(), -1);
    auto textureOpaque = [&](uint32_t texture) {
        int8_t& known = opaque[texture - 1];
        if (known < 0) {
            known = 1;
            for (uint32_t argb : frame.textures[texture - 1].pixels)
                if ((argb >> 24) != 0xFF) {
                    known = 0;
                    break;
                }
        }
        return known == 1;
    };
    for (Draw& d : frame.draws) {
        if (d.clear || !d.blend || d.blendSrc != GL_SRC_ALPHA || d.blendDst != GL_ONE_MINUS_SRC_ALPHA ||
            d.blendSrcAlpha != GL_SRC_ALPHA || d.blendDstAlpha != GL_ONE_MINUS_SRC_ALPHA)
            continue;
        if (d.colourSource != 2 && (!d.texture || !textureOpaque(d.texture)))
            continue;
        bool coloursOpaque = true;
        for (uint32_t i = 0; i < d.vertexCount && coloursOpaque && d.colourSource != 1; ++i)
            coloursOpaque = (frame.vertices[d.firstVertex + i].argb >> 24) == 0xFF;
        if (coloursOpaque)
            d.blend = 0;
    }
}

std::vector<Batch> MakeBatches(const busyframe::Frame& frame) {
    std::vector<Batch> batches;
    for (uint32_t i = 0; i < frame.draws.size(); ++i) {
        const Draw& d = frame.draws[i];
        Batch* join = nullptr;
        for (size_t b = batches.size(); b-- > 0;) {
            if (SameState(batches[b].state, d)) {
                join = &batches[b];
                break;
            }
            // Draws into another target are never passed.
            if (Overlap(batches[b].bounds, d.bounds) || batches[b].state.target != d.target || batches[b].state.clear ||
                d.clear)
                break;
        }
        if (!join) {
            batches.push_back(Batch{d, {d.bounds[0], d.bounds[1], d.bounds[2], d.bounds[3]}, {}, 0, 0});
            join = &batches.back();
        }
        join->draws.push_back(i);
        join->bounds[0] = std::min(join->bounds[0], d.bounds[0]);
        join->bounds[1] = std::min(join->bounds[1], d.bounds[1]);
        join->bounds[2] = std::max(join->bounds[2], d.bounds[2]);
        join->bounds[3] = std::max(join->bounds[3], d.bounds[3]);
    }
    return batches;
}

const char* const kVertexShader = R"(#version 130
in vec4 position;
in vec4 colour;
in vec2 uv;
out vec4 vColour;
out vec2 vUv;
void main() {
    gl_Position = position;
    vColour = colour;
    vUv = uv;
}
)";

// One program for each way a draw colours its pixels, so the rasteriser
// runs no branch it does not need: the colour source, and the alpha test's
// comparison (GL_NEVER + n, as "c.a OP ref"), or none.
std::string FragmentShader(uint32_t source, uint32_t alphaTest) {
    std::string text = "#version 130\nuniform sampler2D picture;\nuniform float alphaRef;\nin vec4 vColour;\n"
                       "in vec2 vUv;\nout vec4 result;\nvoid main() {\n";
    text += source == 2 ? "    vec4 c = vColour;\n"
            : source == 1 ? "    vec4 c = texture(picture, vUv);\n"
                          : "    vec4 c = texture(picture, vUv) * vColour;\n";
    static const char* const kCompare[8] = {"false", "c.a < alphaRef", "c.a == alphaRef", "c.a <= alphaRef",
                                            "c.a > alphaRef", "c.a != alphaRef", "c.a >= alphaRef", "true"};
    if (alphaTest >= GL_NEVER && alphaTest <= GL_ALWAYS && alphaTest != GL_ALWAYS)
        text.append("    if (!(").append(kCompare[alphaTest - GL_NEVER]).append(")) discard;\n");
    text += "    result = c;\n}\n";
    return text;
}

GLuint Compile(GLenum kind, const char* text) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "busy_level_floor: shader: %s\n", log);
    }
    return shader;
}

struct Floor {
    SDL_Window* window = nullptr;
    int width = 0, height = 0;
    GLuint vertexShader = 0, vao = 0, vbo = 0, targetFbo = 0, targetColour = 0, targetDepth = 0;
    struct Program {
        uint32_t source, alphaTest;
        GLuint name;
        GLint alphaRefAt;
        float alphaRef;
    };
    std::vector<Program> programs;

    // The program of the draw's colour source and alpha test, linked once.
    Program* ProgramFor(const Draw& d) {
        for (Program& p : programs)
            if (p.source == d.colourSource && p.alphaTest == d.alphaTest)
                return &p;
        const GLuint name = glCreateProgram();
        glAttachShader(name, vertexShader);
        glAttachShader(name, Compile(GL_FRAGMENT_SHADER, FragmentShader(d.colourSource, d.alphaTest).c_str()));
        glBindAttribLocation(name, 0, "position");
        glBindAttribLocation(name, 1, "colour");
        glBindAttribLocation(name, 2, "uv");
        glLinkProgram(name);
        GLint linked = 0;
        glGetProgramiv(name, GL_LINK_STATUS, &linked);
        if (!linked)
            return nullptr;
        glUseProgram(name);
        glUniform1i(glGetUniformLocation(name, "picture"), 0);
        programs.push_back({d.colourSource, d.alphaTest, name, glGetUniformLocation(name, "alphaRef"), -1.0f});
        return &programs.back();
    }
    std::vector<GLuint> textures;
    GLuint samplers[2][2] = {}; // [linear][repeat]
    std::vector<Batch> batches;

    bool Open(busyframe::Frame& frame, int x, int y) {
        width = static_cast<int>(frame.header.width);
        height = static_cast<int>(frame.header.height);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("busy floor", x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window || !SDL_GL_CreateContext(window))
            return false;
        SDL_GL_SetSwapInterval(0);
        // Shown as the game's window is: a window nobody can see costs the X
        // server no copy of its picture at each swap.
        SDL_ShowWindow(window);

        vertexShader = Compile(GL_VERTEX_SHADER, kVertexShader);
        for (const Draw& d : frame.draws)
            if (!d.clear && !ProgramFor(d))
                return false;

        for (const busyframe::Texture& t : frame.textures) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(t.width), static_cast<GLsizei>(t.height), 0,
                         GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, t.pixels.data());
            textures.push_back(name);
        }
        for (int linear = 0; linear < 2; ++linear)
            for (int repeat = 0; repeat < 2; ++repeat) {
                GLuint& s = samplers[linear][repeat];
                glGenSamplers(1, &s);
                glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
                glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
                glSamplerParameteri(s, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
                glSamplerParameteri(s, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
            }

        // The vertices in call order, in one static buffer.
        DropNeedlessBlends(frame);
        batches = MakeBatches(frame);
        std::vector<busyframe::Vertex> ordered;
        ordered.reserve(frame.vertices.size());
        for (Batch& b : batches) {
            b.first = static_cast<GLint>(ordered.size());
            for (uint32_t i : b.draws) {
                const Draw& d = frame.draws[i];
                ordered.insert(ordered.end(), frame.vertices.begin() + d.firstVertex,
                               frame.vertices.begin() + d.firstVertex + d.vertexCount);
            }
            b.count = static_cast<GLsizei>(ordered.size()) - b.first;
        }
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered.size() * sizeof(busyframe::Vertex)),
                     ordered.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(busyframe::Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(busyframe::Vertex, argb)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(busyframe::Vertex, u)));

        // Draws the game made into a render target go into a target of the frame's size here.
        glGenRenderbuffers(1, &targetColour);
        glBindRenderbuffer(GL_RENDERBUFFER, targetColour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &targetDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, targetDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &targetFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetColour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, targetDepth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The recorded clip space has rows top first and depth 0..1, as the device gives GL.
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        glViewport(0, 0, width, height);
        return true;
    }

    // One frame: cleared, every call, swapped (unless it is to be read back).
    void Frame(bool swap = true) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const Draw* last = nullptr;
        uint32_t target = 0;
        for (const Batch& b : batches) {
            const Draw& s = b.state;
            if (s.target != target) {
                target = s.target;
                glBindFramebuffer(GL_FRAMEBUFFER, target ? targetFbo : 0);
            }
            if (s.clear) {
                Clear(s);
                last = nullptr;
                continue;
            }
            Apply(s, last);
            last = &s;
            glDrawArrays(GL_TRIANGLES, b.first, b.count);
        }
        if (swap)
            SDL_GL_SwapWindow(window);
    }

    // A clear of the whole frame, as the game's (which left no scissor on it).
    void Clear(const Draw& s) {
        glDisable(GL_SCISSOR_TEST);
        if (s.clear & GL_DEPTH_BUFFER_BIT) {
            glDepthMask(GL_TRUE);
            glClearDepth(s.clearDepth);
        }
        if (s.clear & GL_COLOR_BUFFER_BIT)
            glClearColor(static_cast<float>((s.clearArgb >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((s.clearArgb >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(s.clearArgb & 0xFF) / 255.0f,
                         static_cast<float>(s.clearArgb >> 24) / 255.0f);
        glClear(s.clear);
    }

    // Sends what differs from the last call's state.
    void Apply(const Draw& s, const Draw* last) {
        const bool all = last == nullptr;
        if (all || s.texture != last->texture || s.linearFilter != last->linearFilter || s.wrapS != last->wrapS) {
            glBindTexture(GL_TEXTURE_2D, s.texture ? textures[s.texture - 1] : 0);
            glBindSampler(0, samplers[s.linearFilter ? 1 : 0][s.wrapS == GL_REPEAT ? 1 : 0]);
        }
        if (all || s.colourSource != last->colourSource || s.alphaTest != last->alphaTest)
            glUseProgram(ProgramFor(s)->name);
        if (s.alphaTest) {
            Program& p = *ProgramFor(s);
            if (p.alphaRef != s.alphaRef) {
                glUniform1f(p.alphaRefAt, s.alphaRef);
                p.alphaRef = s.alphaRef;
            }
        }
        if (all || s.blend != last->blend || s.blendSrc != last->blendSrc || s.blendDst != last->blendDst ||
            s.blendSrcAlpha != last->blendSrcAlpha || s.blendDstAlpha != last->blendDstAlpha) {
            if (s.blend) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(s.blendSrc, s.blendDst, s.blendSrcAlpha, s.blendDstAlpha);
            } else {
                glDisable(GL_BLEND);
            }
        }
        if (all || s.depthTest != last->depthTest || s.depthFunc != last->depthFunc) {
            if (s.depthTest) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(s.depthFunc);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
        }
        if (all || s.depthWrite != last->depthWrite)
            glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        if (all || s.cullFace != last->cullFace) {
            if (s.cullFace) {
                glEnable(GL_CULL_FACE);
                glCullFace(s.cullFace);
            } else {
                glDisable(GL_CULL_FACE);
            }
        }
        if (all || std::memcmp(s.scissor, last->scissor, sizeof(s.scissor)) != 0) {
            const bool on = s.scissor[2] != 0 || s.scissor[3] != 0;
            if (on) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(s.scissor[0], height - s.scissor[1] - s.scissor[3], s.scissor[2], s.scissor[3]);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
        }
    }

    bool Shot(const char* path) {
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        Frame(false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        FILE* f = std::fopen(path, "wb");
        if (!f)
            return false;
        std::fprintf(f, "P6\n%d %d\n255\n", width, height);
        for (int y = height - 1; y >= 0; --y)
            std::fwrite(rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3, 1,
                        static_cast<size_t>(width) * 3, f);
        return std::fclose(f) == 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    // The heap settings the game makes at its start, so both sides pay the
    // same for the driver's per-frame memory.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    busyframe::Frame frame;
    if ((argc != 2 && argc != 4) || !busyframe::ReadFrame(argv[1], frame)) {
        std::fprintf(stderr, "busy_level_floor: cannot read the frame file\n");
        return 1;
    }
    // Where the window goes, so that it leaves the game's window uncovered.
    const int x = argc == 4 ? std::atoi(argv[2]) : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    const int y = argc == 4 ? std::atoi(argv[3]) : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    Floor floor;
    if (!floor.Open(frame, x, y)) {
        std::fprintf(stderr, "busy_level_floor: no GL window: %s\n", SDL_GetError());
        return 1;
    }
    floor.Frame();
    glFinish();
    std::printf("ready %zu\n", floor.batches.size());
    std::fflush(stdout);
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string command(line);
        while (!command.empty() && (command.back() == '\n' || command.back() == '\r'))
            command.pop_back();
        if (command == "quit")
            break;
        if (command.rfind("shot ", 0) == 0) {
            std::printf("%s\n", floor.Shot(command.c_str() + 5) ? "ok" : "failed");
        } else if (command.rfind("loop ", 0) == 0) {
            // As a game's loop runs them: at most one frame queued on the
            // rasteriser while the next is drawn, the last one finished.
            const int frames = std::atoi(command.c_str() + 5);
            const auto t0 = std::chrono::steady_clock::now();
            GLsync queued = nullptr;
            for (int i = 0; i < frames; ++i) {
                if (queued) {
                    while (glClientWaitSync(queued, GL_SYNC_FLUSH_COMMANDS_BIT, 100'000'000) == GL_TIMEOUT_EXPIRED) {
                    }
                    glDeleteSync(queued);
                }
                queued = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
                floor.Frame();
            }
            if (queued)
                glDeleteSync(queued);
            glFinish();
            std::printf("%.9f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        } else {
            const int frames = std::atoi(command.c_str());
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < frames; ++i) {
                floor.Frame();
                glFinish();
            }
            std::printf("%.9f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        std::fflush(stdout);
    }
    SDL_Quit();
    return 0;
}
