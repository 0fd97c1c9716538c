#pragma once
#include <string>

#include "engine/core/MemoryStream.h"
#include "framework/profile/Profile.h"

// The framework's three global blocks registered once, events dropped, and
// the log quiet.
void PrepareProfileFuzz();

// A player profile whose own data is one narrow string.
class cFuzzProfile : public cProfile {
public:
    bool Write(cStream& stream) override;
    bool Read(cStream& stream, int32_t dataVersion) override;

    std::string data;
};

std::string BytesOf(const cMemoryStream& stream);
