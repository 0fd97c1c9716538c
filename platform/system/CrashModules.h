#pragma once
#include <cstddef>
#include <cstdint>

// The files mapped into the process, and symbol names from their ELF
// tables, for the crash report. Safe inside a signal handler: the list and
// its line buffer are fixed in size, files are read with plain system calls.

struct sCrashModule {
    static constexpr size_t kMaxPath = 512;
    uint64_t base = 0;     // its lowest mapping: where the file's start is mapped
    uint64_t end = 0;      // one past its highest mapping
    char path[kMaxPath] = {};
};

class cCrashModuleList {
public:
    static constexpr int kMaxModules = 250;

    // Reads /proc/self/maps; false (and an empty list) when it cannot be read.
    bool ReadFromProcess();

    // Parses text in the /proc/<pid>/maps form, fed in pieces of any size.
    void Begin();
    void Feed(const char* text, size_t length);
    void Finish();

    int GetCount() const { return m_count; }
    const sCrashModule& Get(int index) const { return m_modules[index]; }
    // The module whose range holds address, or null.
    const sCrashModule* Find(uint64_t address) const;

private:
    void ParseLine(const char* line, size_t length);

    sCrashModule m_modules[kMaxModules];
    int m_count = 0;
    char m_line[1024] = {};
    size_t m_lineLength = 0;
    bool m_lineTooLong = false;
};

// The function symbol of module that holds address: its name (cut to
// capacity) and the distance from its start. False when the file has no
// symbol tables or no function covers the address.
bool FindCrashSymbol(const sCrashModule& module, uint64_t address, char* name, size_t capacity,
                     uint64_t* displacement);
