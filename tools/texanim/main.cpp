// The flip-book command:
//   pellorin_texanim sample FOLDER   writes the sample flip-book "flipbook.texanim"
//                                    (64 x 48) and its textures into FOLDER
#include <cstdio>
#include <string>

#include "tools/common/ToolFiles.h"
#include "tools/texanim/FlipBookWriter.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "sample" || argc != 3) {
        std::fprintf(stderr, "usage: pellorin_texanim sample FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    bool ok = toolfiles::WriteFileReplacing(folder + "/flipbook.texanim",
                                            texanimfix::SampleFlipBook(64.0f, 48.0f).Bytes());
    for (const auto& [name, png] : texanimfix::SampleTextures())
        ok = toolfiles::WriteFileReplacing(folder + "/" + name + ".png", png) && ok;
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
