// The particle-system command:
//   pellorin_psys build DESCRIPTION.txt OUT.psys   builds a file from a text description
//   pellorin_psys dump FILE.psys                    reads a file and prints its description
//   pellorin_psys samples FOLDER                    writes the sample effects as NAME.psys
#include <cstdio>
#include <string>

#include "engine/core/MemoryStream.h"
#include "tools/common/ToolFiles.h"
#include "tools/psys/PsysText.h"

namespace {

int Build(const char* description, const char* output) {
    std::string text, bytes, error;
    if (!toolfiles::ReadWholeFile(description, text)) {
        std::fprintf(stderr, "cannot read %s\n", description);
        return 1;
    }
    if (!psysfix::WriteFromText(text, bytes, &error) || !toolfiles::WriteFileReplacing(output, bytes)) {
        std::fprintf(stderr, "%s: %s\n", description, error.empty() ? "cannot write the file" : error.c_str());
        return 1;
    }
    return 0;
}

int Dump(const char* file) {
    std::string bytes, error;
    if (!toolfiles::ReadWholeFile(file, bytes) || bytes.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return 1;
    }
    cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cParticleSystemDef def;
    if (!def.Read(stream, error)) {
        std::fprintf(stderr, "%s: %s\n", file, error.c_str());
        return 1;
    }
    std::fputs(psysfix::Describe(def).c_str(), stdout);
    return 0;
}

int WriteSamples(const std::string& folder) {
    size_t count = 0;
    const psysfix::Sample* samples = psysfix::Samples(&count);
    for (size_t i = 0; i < count; ++i) {
        std::string bytes, error;
        const std::string path = folder + "/" + samples[i].name + ".psys";
        if (!psysfix::WriteFromText(samples[i].text, bytes, &error) || !toolfiles::WriteFileReplacing(path, bytes)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.empty() ? "cannot write the file" : error.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "build" && argc == 4)
        return Build(argv[2], argv[3]);
    if (mode == "dump" && argc == 3)
        return Dump(argv[2]);
    if (mode == "samples" && argc == 3)
        return WriteSamples(argv[2]);
    std::fprintf(stderr, "usage: %s build DESCRIPTION.txt OUT.psys\n       %s dump FILE.psys\n       %s samples FOLDER\n",
                 argv[0], argv[0], argv[0]);
    return 2;
}
