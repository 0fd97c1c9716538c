// The flip-book command:
//   pellorin_texanim sample FOLDER   writes the sample flip-book "flipbook.texanim"
//                                    (64 x 48) and its textures into FOLDER
//   pellorin_texanim seeds FOLDER    writes fuzzing seeds (flip-books without textures)
#include <cstdio>
#include <string>

#include "tools/common/ToolFiles.h"
#include "tools/texanim/FlipBookWriter.h"

namespace {

bool WriteSample(const std::string& folder) {
    bool ok = toolfiles::WriteFileReplacing(folder + "/flipbook.texanim",
                                            texanimfix::SampleFlipBook(64.0f, 48.0f).Bytes());
    for (const auto& [name, png] : texanimfix::SampleTextures())
        ok = toolfiles::WriteFileReplacing(folder + "/" + name + ".png", png) && ok;
    return ok;
}

bool WriteSeeds(const std::string& folder) {
    using texanimfix::Quad;
    bool ok = toolfiles::WriteFileReplacing(folder + "/sample", texanimfix::SampleFlipBook(64.0f, 48.0f).Bytes());
    ok = toolfiles::WriteFileReplacing(folder + "/empty", texanimfix::cFlipBookWriter().Bytes()) && ok;
    // Frames of several quads in depth, a texture no frame uses, clips
    // with entries of no time, one clip with no entries, a name twice.
    texanimfix::cFlipBookWriter book;
    const uint32_t a = book.AddTexture("a");
    book.AddTexture("unused");
    const uint32_t b = book.AddTexture("b");
    book.AddFrame({Quad{0, 0, 8, 8, 0.5f}, Quad{4, 4, 12, 12, -1.0f, 0.5f, 0.5f, 1, 1}}, a);
    book.AddFrame({Quad{-4, -4, 4, 4}}, b);
    book.AddFrame({}, a);
    book.AddClip("blink", true, {{0, 0.0f}, {1, 0.0f}, {2, 0.05f}});
    book.AddClip("none", false, {});
    book.AddClip("slow", false, {{1, 3.0f}, {0, 1e6f}});
    book.AddClip("slow", true, {{2, 0.5f}});
    ok = toolfiles::WriteFileReplacing(folder + "/mixed", book.Bytes()) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "sample" && mode != "seeds") || argc != 3) {
        std::fprintf(stderr, "usage: pellorin_texanim sample|seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    const bool ok = mode == "sample" ? WriteSample(folder) : WriteSeeds(folder);
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
