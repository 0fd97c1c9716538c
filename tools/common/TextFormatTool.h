#pragma once
#include <cstddef>
#include <string>

// The command of a binary format written from a text description:
//   TOOL build DESCRIPTION.txt OUT.EXT   builds a file from a text description
//   TOOL dump FILE.EXT                    reads a file and prints its description
//   TOOL samples FOLDER                   writes the sample files as NAME.EXT
// The format's own writer, reader and samples come in through the table.
struct sTextFormatTool {
    const char* extension; // without the dot
    bool (*writeFromText)(const std::string& text, std::string& bytes, std::string* error);
    // The description of a file's bytes, or false with the reader's reason.
    bool (*describe)(const std::string& bytes, std::string& description, std::string& error);
    // The i-th sample's name and description; false past the last.
    bool (*sample)(size_t i, const char*& name, const char*& text);
};

int RunTextFormatTool(int argc, char** argv, const sTextFormatTool& tool);
