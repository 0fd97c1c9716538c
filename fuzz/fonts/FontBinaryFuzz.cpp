// The binary font reader on arbitrary bytes: no crash, no allocation the
// bytes cannot back, a refused font is empty, an accepted one writes and
// reads back to the same bytes; and text laid out with whatever glyph
// metrics it holds (NaN, huge or negative rectangles and spacing) stays
// within bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MemoryStream.h"
#include "engine/render/FontData.h"
#include "fuzz/fonts/FontLayoutCheck.h"

namespace {

std::string Bytes(const cFontData& font) {
    cMemoryStream out;
    WriteFontBinary(out, font);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.Size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream in(data, static_cast<uint32_t>(size));
    cFontData font;
    if (!ReadFontBinary(in, font)) {
        if (!font.glyphs.Empty() || !font.textureNames.empty() || font.height != 0)
            __builtin_trap();
        return 0;
    }
    const std::string first = Bytes(font);
    cMemoryStream again(first.data(), static_cast<uint32_t>(first.size()));
    cFontData back;
    if (!ReadFontBinary(again, back) || Bytes(back) != first)
        __builtin_trap();
    LayOut(font);
    return 0;
}
