// Writes the texture fixtures into a folder: pellorin_texfix FOLDER
// One file per format and layout the texture loaders read; the fuzz seed
// corpora under fuzz/corpus/texture_* were made with it.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/texfix/TextureFixtures.h"

using namespace texfix;

// Builds each fixture as a string in memory, paired with its path relative to the output folder,
// and writes the whole set in one loop at the end. The images made first are shared by many
// entries, so changing one alters files of several formats. Entries that need extra set-up are
// appended after the main list. The exit status is 2 for a wrong argument count and 1 when an
// output file can't be opened.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The PVR entries below repeat this 12 by 10 size as plain numbers, so a change here has to be
    // made there too.
    const cImage pattern = MakePattern(12, 10, true);
    const cImage opaque = MakePattern(12, 10, false);
    // The DXT entries use this image because 16 by 16 divides evenly into 4 by 4 blocks, four
    // across and four down; a height of 10 would not.
    const cImage square = MakePattern(16, 16, true);
    // With 16 pixels there can be at most 16 different colours, which fits the 4-bit palette
    // entry.
    const cImage few = MakePattern(4, 4, true);
    // These are declared without braces, so a plain field added to JpegLayout needs its own
    // default initialiser or it starts out indeterminate here.
    JpegLayout progressive, progressiveGrey, restart, cmyk;
    progressive.progressive = progressive.subsampled = true;
    progressiveGrey.progressive = progressiveGrey.grey = true;
    restart.restartRows = 1;
    restart.subsampled = true;
    cmyk.cmyk = true;

    // The first two numbers in the WritePngLayout braces are the PNG colour type and bit depth.
    // WritePng numbers its formats differently: 4 makes the palette file there, but is grey with
    // alpha in a layout.
    std::vector<std::pair<std::string, std::string>> files = {
        {"png/rgba.png", WritePng(pattern, 0)},
        {"png/rgb.png", WritePng(opaque, 1)},
        {"png/grey.png", WritePng(opaque, 2)},
        {"png/grey_alpha.png", WritePng(pattern, 3)},
        {"png/palette.png", WritePng(few, 4)},
        {"png/grey1.png", WritePngLayout(opaque, {0, 1})},
        {"png/grey4_interlaced.png", WritePngLayout(opaque, {0, 4, true})},
        {"png/grey16_key.png", WritePngLayout(opaque, {0, 16, false, true})},
        {"png/grey_alpha16_interlaced.png", WritePngLayout(pattern, {4, 16, true})},
        {"png/rgb16_ancillary.png", WritePngLayout(opaque, {2, 16, false, false, true})},
        {"png/rgb_key_interlaced.png", WritePngLayout(opaque, {2, 8, true, true})},
        {"png/palette2.png", WritePngLayout(MakePattern(2, 2, true), {3, 2})},
        {"png/palette4_alpha.png", WritePngLayout(few, {3, 4, false, true})},
        {"png/rgba16.png", WritePngLayout(pattern, {6, 16})},
        {"png/rgba_interlaced_ancillary.png", WritePngLayout(pattern, {6, 8, true, false, true})},
        {"png/rgba_unfiltered.png", WritePngLayout(pattern, {6, 8, false, false, false, true})},
        {"tga/bottom_up32.tga", WriteTga(pattern, 32, false)},
        {"tga/top_down24.tga", WriteTga(opaque, 24, true)},
        {"tga/rle16.tga", WriteTga(MakeSolid(9, 5, 0xFF3366CC), 16, false, true)},
        {"tga/rle32.tga", WriteTga(pattern, 32, true, true)},
        {"tga/mapped.tga", WriteTgaMapped(few)},
        {"bmp/rgb24.bmp", WriteBmp(opaque, 24, false)},
        {"bmp/top_down32.bmp", WriteBmp(pattern, 32, true, true)},
        {"bmp/indexed8.bmp", WriteBmpIndexed(few, false)},
        {"bmp/rle8.bmp", WriteBmpIndexed(MakeSolid(7, 3, 0xFF102030), true)},
        {"dds/argb.dds", WriteDds(pattern)},
        {"dds/dxt1.dds", WriteDds(EncodeDxt(square, kPixelDXT1))},
        {"dds/dxt3.dds", WriteDds(EncodeDxt(square, kPixelDXT3))},
        {"dds/dxt5.dds", WriteDds(EncodeDxt(square, kPixelDXT5))},
        {"jpeg/colour.jpg", WriteJpeg(opaque, false)},
        {"jpeg/grey.jpg", WriteJpeg(opaque, true)},
        {"jimg/pattern.jimg", WriteJimg(WriteJpeg(opaque, false), WriteJpeg(pattern, true))},
        {"jimg/grey_colour.jimg", WriteJimg(WriteJpeg(opaque, true), WriteJpeg(pattern, true))},
        {"jimg/colour_alpha.jimg", WriteJimg(WriteJpeg(opaque, false), WriteJpeg(pattern, false))},
        {"jimg/small_alpha.jimg", WriteJimg(WriteJpeg(opaque, false), WriteJpeg(MakePattern(6, 5, true), true))},
        {"jimg/large_alpha.jimg", WriteJimg(WriteJpeg(opaque, false), WriteJpeg(square, true))},
        {"jimg/no_alpha.jimg", WriteJimg(WriteJpeg(opaque, false), "")},
        {"jimg/progressive.jimg", WriteJimg(WriteJpegLayout(opaque, progressive), WriteJpegLayout(pattern, progressiveGrey))},
        {"jimg/restart.jimg", WriteJimg(WriteJpegLayout(square, restart), WriteJpeg(square, true))},
        {"jimg/cmyk_colour.jimg", WriteJimg(WriteJpegLayout(opaque, cmyk), WriteJpeg(pattern, true))},
        {"jpeg/cmyk.jpg", WriteJpegLayout(opaque, cmyk)},
        {"jpeg/progressive.jpg", WriteJpegLayout(opaque, progressive)},
        {"jpeg/restart.jpg", WriteJpegLayout(square, restart)},
        {"aimg/png.aimg", WriteAimg(WritePng(opaque, 1), WritePng(opaque, 2))},
        {"aimg/jpeg.aimg", WriteAimg(WriteJpeg(opaque, false), WriteJpeg(opaque, true))},
        {"pvr/rgba8888.pvr", WritePvr(0x12, 12, 10, PvrPixels(pattern, 0x12), 0xFF)},
        {"pvr/rgba4444.pvr", WritePvr(0x10, 12, 10, PvrPixels(pattern, 0x10), 0xF, 44)},
        {"pvr/rgb565.pvr", WritePvr(0x13, 12, 10, PvrPixels(opaque, 0x13))},
    };
    std::vector<std::string> blocks4(4), blocks2(4);
    for (int i = 0; i < 4; ++i) {
        // The multiplier runs from 1 to 4 and 0x1B times 4 is 0x6C, so no byte carries into the
        // next. The i * 8 channel takes 0, 8, 16 and 24, staying under the 31 used beside it.
        blocks4[i] = PvrtcBlock(0x1B1B1B1Bu * (i + 1), PvrtcColour(31, i * 8, 0, 15, true),
                                PvrtcColour(0, 31, i * 8, 15, false), i == 3);
        blocks2[i] = PvrtcBlock(0x5A5A5A5Au + i, PvrtcColour(i * 8, 31, 4, 9, true),
                                PvrtcColour(31, 0, i * 8, 15, false), i & 1);
    }
    // PVRTC blocks cover 4 by 4 pixels at 4 bits and 8 by 4 at 2 bits, so 8 by 8 here and 16 by 8
    // below both need two by two blocks, matching the four strings.
    files.push_back({"pvr/pvrtc4.pvr", WritePvr(0x19, 8, 8, PvrtcLevel(blocks4, 2, 2), 0xFF)});
    files.push_back({"pvr/pvrtc2.pvr", WritePvr(0x18, 16, 8, PvrtcLevel(blocks2, 2, 2), 0, 52, 0x200)});
    GimPart palette;
    // GimIndexed takes palette as an argument, so this call must come before WriteGim is handed
    // its address.
    const GimPart indexed = GimIndexed(few, 5, palette);
    files.push_back({"gim/rgba8888.gim", WriteGim(GimDirect(pattern, 3))});
    files.push_back({"gim/rgba5551_swizzled.gim", WriteGim(GimDirect(square, 1, true))});
    files.push_back({"gim/index8.gim", WriteGim(indexed, &palette)});
    files.push_back({"gim/dxt5.gim", WriteGim(GimDxt(square, 10))});

    for (const auto& [name, bytes] : files) {
        const std::string path = folder + "/" + name;
        // Binary mode stops Windows from expanding 0x0A bytes into two, and opening this way
        // empties a file left by an earlier run.
        std::ofstream out(path, std::ios::binary);
        // A stream does not create directories, so a missing sub-folder ends up here. Files
        // written earlier stay: without gim, the run stops only after the other formats are done.
        if (!out) {
            std::fprintf(stderr, "cannot write %s (make the sub-folders first)\n", path.c_str());
            return 1;
        }
        // The explicit length keeps zero bytes inside the data from ending the output early.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
