#pragma once
#include <string>

class cStream;
class cMemoryStream;

// One compression method of the pack archiver, known by its name.
class cArchiverMethod {
public:
    virtual const char* GetName() const = 0;
    virtual ~cArchiverMethod() = default;
    // Reads the whole input; appends the compressed form to output.
    virtual bool Compress(cStream& input, cMemoryStream& output) = 0;
    // Reads the whole input; output holds the decoded bytes on success and is
    // left empty on failure.
    virtual bool Decompress(cStream& input, cMemoryStream& output) = 0;
};
