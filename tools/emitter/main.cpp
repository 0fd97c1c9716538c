// The emitter command:
//   pellorin_emitter build DESCRIPTION.txt OUT.emitter   builds a file from a text description
//   pellorin_emitter dump FILE.emitter                    reads a file and lists what it holds
//   pellorin_emitter samples FOLDER                       writes the sample effects as NAME.emitter
#include <string>

#include "engine/core/MemoryStream.h"
#include "tools/common/TextFormatTool.h"
#include "tools/emitter/EmitterText.h"

namespace {

bool Describe(const std::string& bytes, std::string& description, std::string& error) {
    cMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    cEmitterData data;
    if (!data.Read(stream, error))
        return false;
    description = emitterfix::Describe(data);
    return true;
}

bool Sample(size_t i, const char*& name, const char*& text) {
    size_t count = 0;
    const emitterfix::Sample* samples = emitterfix::Samples(&count);
    if (i >= count)
        return false;
    name = samples[i].name;
    text = samples[i].text;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return RunTextFormatTool(argc, argv, {"emitter", &emitterfix::WriteFromText, &Describe, &Sample});
}
