#pragma once
#include <cstddef>
#include <cstdint>

// Text building for the crash report. Everything here is safe inside a
// signal handler: no allocation, no locale, no stdio, fixed buffers only.

// Appends to a caller's buffer, always terminated. Text that does not fit is
// cut at the end of the buffer and everything appended after it is dropped,
// so a cut name never runs into the following field.
class cCrashText {
public:
    cCrashText(char* buffer, size_t capacity);

    void Clear();
    cCrashText& Add(const char* text);
    cCrashText& Add(const char* text, size_t length);
    cCrashText& AddChar(char c);
    // Upper-case hexadecimal, zero-padded to at least minDigits.
    cCrashText& Hex(uint64_t value, int minDigits);
    // Decimal, zero-padded to at least minDigits (the sign comes first).
    cCrashText& Dec(int64_t value, int minDigits);

    const char* Text() const { return m_buffer; }
    size_t Length() const { return m_length; }
    bool IsCut() const { return m_cut; }

private:
    char* m_buffer;
    size_t m_capacity;
    size_t m_length = 0;
    bool m_cut = false;
};

// A calendar time, as the report prints it.
struct sCrashTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The calendar time of a count of seconds since 1970-01-01 00:00 (already
// shifted into local time by the caller).
sCrashTime CrashTimeFromSeconds(int64_t seconds);

// "crash_log_" + "%04d%02d%02d-%02d%02d%02d" + ".dmp"
void AddCrashFileName(cCrashText& out, const sCrashTime& time);
// "Date: %02d-%02d-%02d %02d:%02d:%02d" with month, day, year modulo 100, hour, minute, second.
void AddCrashDateLine(cCrashText& out, const sCrashTime& time);

// The part of a path after its last '/'.
const char* CrashBaseName(const char* path);
