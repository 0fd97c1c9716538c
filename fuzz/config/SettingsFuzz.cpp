// The settings file as the program reads it at start, and the number texts
// of its values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Config.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/PropertyValue.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFuzzLog();
    cConfig* config = cConfig::Instance();
    cMemoryStream stream(data, static_cast<uint32_t>(size));
    config->ReadSettings(stream);
    // Each key is read as all three types, whatever text the input gave it, so every conversion
    // meets unsuitable values too.
    for (const char* key : {"music_volume", "video.width", "video.bpp", "video.window", "low_quality"}) {
        // Volatile keeps the compiler from dropping the unused results.
        volatile int i = config->GetInt(key);
        volatile float f = config->GetFloat(key);
        volatile bool b = config->GetBool(key);
        (void)i;
        (void)f;
        (void)b;
    }
    // The whole input also serves as one number text, zero bytes included, without having to parse
    // as a settings file first.
    const std::string text(reinterpret_cast<const char*>(data), size);
    volatile int i = TextToInt(text);
    volatile float f = TextToFloat(text);
    (void)i;
    (void)f;
    return 0;
}
