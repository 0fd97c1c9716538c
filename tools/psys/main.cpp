// The particle-system command:
//   pellorin_psys build DESCRIPTION.txt OUT.psys   builds a file from a text description
//   pellorin_psys dump FILE.psys                    reads a file and prints its description
//   pellorin_psys samples FOLDER                    writes the sample effects as NAME.psys
#include <string>

#include "engine/core/MemoryStream.h"
#include "tools/common/TextFormatTool.h"
#include "tools/psys/PsysText.h"

namespace {

bool Describe(const std::string& bytes, std::string& description, std::string& error) {
    cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cParticleSystemDef def;
    if (!def.Read(stream, error))
        return false;
    description = psysfix::Describe(def);
    return true;
}

bool Sample(size_t i, const char*& name, const char*& text) {
    size_t count = 0;
    const psysfix::Sample* samples = psysfix::Samples(&count);
    if (i >= count)
        return false;
    name = samples[i].name;
    text = samples[i].text;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return RunTextFormatTool(argc, argv, {"psys", &psysfix::WriteFromText, &Describe, &Sample});
}
