// Small shader programs for the common draw: no lighting, at most one
// texture stage whose combiner is a plain product or a selection of the
// texture, the vertex colour and the texture factor. The driver builds its
// own shader from the fixed-function state, and on a software rasteriser
// that generic shader costs noticeably more per pixel than one written for
// the case; every other state keeps the fixed-function path. The vertex
// side keeps the fixed-function transform (ftransform), the colour goes
// through the built-in varying (so clamping and flat shading still apply)
// and the alpha test, blending and depth work on the result as before. A
// driver that cannot build them keeps every draw on the fixed-function path.
#include <string>

#include "platform/gfx/GfxGlState.h"

using namespace gfxgl;

namespace {

// An argument of one channel's combiner, as the shader names it.
enum Arg : uint32_t { kArgNone, kArgTexture, kArgColour, kArgFactor };
// A channel's operation: the first argument, or the product of both.
enum Op : uint32_t { kOpSelect, kOpProduct };

// The arguments of stage 0's combiner in one of our forms; false when it is not.
bool Channel(GLint mode, const GLint* src, const GLint* op, GLfloat scale, GLint plainOperand, uint32_t& out) {
    if (scale != 1.0f || (mode != GL_REPLACE && mode != GL_MODULATE))
        return false;
    auto arg = [](GLint s) -> uint32_t {
        switch (s) {
        case GL_TEXTURE: return kArgTexture;
        case GL_PRIMARY_COLOR:
        case GL_PREVIOUS: return kArgColour; // stage 0's previous is the vertex colour
        case GL_CONSTANT: return kArgFactor;
        default: return kArgNone;
        }
    };
    const int used = mode == GL_MODULATE ? 2 : 1;
    uint32_t args[2] = {kArgNone, kArgNone};
    for (int i = 0; i < used; ++i) {
        if (op[i] != plainOperand)
            return false;
        args[i] = arg(src[i]);
        if (args[i] == kArgNone)
            return false;
    }
    out = (mode == GL_MODULATE ? kOpProduct : kOpSelect) | args[0] << 1 | args[1] << 3;
    return true;
}

std::string ArgText(uint32_t arg, const char* swizzle) {
    const char* name = arg == kArgTexture ? "t" : arg == kArgFactor ? "factor" : "gl_Color";
    return std::string(name).append(".").append(swizzle);
}

std::string ChannelText(uint32_t channel, const char* swizzle) {
    std::string text = ArgText((channel >> 1) & 3, swizzle);
    if (channel & kOpProduct)
        text.append(" * ").append(ArgText((channel >> 3) & 3, swizzle));
    return text;
}

const char* const kVertexText = R"(#version 120
varying vec2 uv;
void main() {
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    uv = (gl_TextureMatrix[0] * gl_MultiTexCoord0).xy;
}
)";

GLuint CompileShader(GLenum kind, const std::string& text) {
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

uint32_t cGfxDevice::SimpleProgramKey(const GfxVertexLayout& layout, int activeStages) const {
    const uint32_t* rs = m_renderStates;
    if (rs[GFXRS_LIGHTING] || activeStages > 1)
        return 0;
    if (activeStages == 0)
        return kProgramColourOnly;
    const uint32_t* ts = m_stageStates[0];
    const uint32_t tci = ts[GFXTSS_TEXCOORDINDEX];
    const uint32_t set = tci & 0xFFFFu;
    const uint32_t flags = ts[GFXTSS_TEXTURETRANSFORMFLAGS];
    // Generated or projected coordinates, and four given ones, divide by q: the fixed path does that.
    if ((tci & 0xFFFF0000u) != 0 || (flags & GFXTTFF_PROJECTED) || set >= 8 ||
        (layout.tex[set] >= 0 && layout.texSize[set] > 3))
        return 0;
    const GfxUnitState& unit = m_gl->units[0];
    uint32_t rgb = 0, alpha = 0;
    if (!unit.enabled || !Channel(unit.combineRgb, unit.srcRgb, unit.opRgb, unit.scaleRgb, GL_SRC_COLOR, rgb) ||
        !Channel(unit.combineAlpha, unit.srcAlpha, unit.opAlpha, unit.scaleAlpha, GL_SRC_ALPHA, alpha))
        return 0;
    return kProgramTextured | rgb << 8 | alpha << 16;
}

void cGfxDevice::FlushProgram(const GfxVertexLayout& layout, int activeStages) {
    GfxDeviceGl& gl = *m_gl;
    const uint32_t key = gl.programsFailed ? 0 : SimpleProgramKey(layout, activeStages);
    GfxGlProgram* program = nullptr;
    if (key != 0) {
        auto it = gl.programs.find(key);
        if (it == gl.programs.end())
            it = gl.programs.emplace(key, MakeProgram(key)).first;
        program = &it->second;
        if (program->name == 0)
            program = nullptr;
    }
    const GLuint name = program ? program->name : 0;
    if (gl.program != name) {
        glUseProgram(name);
        gl.program = name;
    }
    if (program && program->factorAt >= 0 && program->factor != m_renderStates[GFXRS_TEXTUREFACTOR]) {
        float c[4];
        GfxArgbToFloats(m_renderStates[GFXRS_TEXTUREFACTOR], c);
        glUniform4fv(program->factorAt, 1, c);
        program->factor = m_renderStates[GFXRS_TEXTUREFACTOR];
    }
}

GfxGlProgram cGfxDevice::MakeProgram(uint32_t key) {
    GfxDeviceGl& gl = *m_gl;
    GfxGlProgram program;
    std::string text = "#version 120\nuniform sampler2D picture;\nuniform vec4 factor;\nvarying vec2 uv;\n"
                       "void main() {\n";
    if (key & kProgramTextured) {
        text.append("    vec4 t = texture2D(picture, uv);\n    gl_FragColor = vec4(")
            .append(ChannelText((key >> 8) & 0xFF, "rgb"))
            .append(", ")
            .append(ChannelText((key >> 16) & 0xFF, "a"))
            .append(");\n");
    } else {
        text.append("    gl_FragColor = gl_Color;\n");
    }
    text.append("}\n");
    if (gl.programVertexShader == 0)
        gl.programVertexShader = CompileShader(GL_VERTEX_SHADER, kVertexText);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, text);
    if (gl.programVertexShader == 0 || fragment == 0) {
        gl.programsFailed = true;
        return program;
    }
    const GLuint name = glCreateProgram();
    glAttachShader(name, gl.programVertexShader);
    glAttachShader(name, fragment);
    glLinkProgram(name);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(name);
        gl.programsFailed = true;
        return program;
    }
    const GLuint before = gl.program;
    glUseProgram(name);
    glUniform1i(glGetUniformLocation(name, "picture"), 0);
    glUseProgram(before);
    program.name = name;
    program.factorAt = glGetUniformLocation(name, "factor");
    return program;
}
