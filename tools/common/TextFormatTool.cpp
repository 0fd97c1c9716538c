/*
 * Runs the command line of a format tool: it picks a mode from the arguments and drives the format
 * through the function table it is given. Building and writing samples both end in WriteOrFail,
 * which converts a text and stores the bytes; dumping goes the other way and prints to standard
 * output. Messages go to standard error, and the result is meant as an exit code: 0 for done, 1
 * for failed, 2 for wrong usage.
 */
#include "tools/common/TextFormatTool.h"

#include <cstdio>

#include "tools/common/ToolFiles.h"

namespace {

int WriteOrFail(const sTextFormatTool& tool, const std::string& source, const std::string& text,
                const std::string& output) {
    std::string bytes, error;
    // The output is touched only once the conversion has succeeded. A failed write sets no error
    // text, hence the fallback message.
    if (!tool.writeFromText(text, bytes, &error) || !toolfiles::WriteFileReplacing(output, bytes)) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), error.empty() ? "cannot write the file" : error.c_str());
        return 1;
    }
    return 0;
}

int Build(const sTextFormatTool& tool, const char* description, const char* output) {
    std::string text;
    if (!toolfiles::ReadWholeFile(description, text)) {
        std::fprintf(stderr, "cannot read %s\n", description);
        return 1;
    }
    return WriteOrFail(tool, description, text, output);
}

int Dump(const sTextFormatTool& tool, const char* file) {
    std::string bytes, description, error;
    // The emitter's describe callback narrows the size to uint32_t, so a larger file would be read
    // as a shorter one.
    if (!toolfiles::ReadWholeFile(file, bytes) || bytes.size() > 0xFFFFFFFFu) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return 1;
    }
    if (!tool.describe(bytes, description, error)) {
        std::fprintf(stderr, "%s: %s\n", file, error.c_str());
        return 1;
    }
    std::fputs(description.c_str(), stdout);
    return 0;
}

int WriteSamples(const sTextFormatTool& tool, const std::string& folder) {
    const char* name = nullptr;
    const char* text = nullptr;
    for (size_t i = 0; tool.sample(i, name, text); ++i) {
        // The folder must exist already, since opening a file creates no directories.
        const std::string path = folder + "/" + name + "." + tool.extension;
        if (WriteOrFail(tool, path, text, path) != 0)
            return 1;
    }
    return 0;
}

} // namespace

int RunTextFormatTool(int argc, char** argv, const sTextFormatTool& tool) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "build" && argc == 4)
        return Build(tool, argv[2], argv[3]);
    if (mode == "dump" && argc == 3)
        return Dump(tool, argv[2]);
    if (mode == "samples" && argc == 3)
        return WriteSamples(tool, argv[2]);
    std::fprintf(stderr, "usage: %s build DESCRIPTION.txt OUT.%s\n       %s dump FILE.%s\n       %s samples FOLDER\n",
                 argv[0], tool.extension, argv[0], tool.extension, argv[0]);
    return 2;
}
