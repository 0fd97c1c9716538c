/*
 * Builds text without the heap or stdio, so that a signal handler can use it. cCrashText appends
 * to a buffer its creator owns and keeps it terminated; numbers and characters all pass through
 * the one Add that checks the room. Once something does not fit, the text is cut and takes nothing
 * more until Clear. The functions after it turn seconds into a calendar date and format that for
 * the file name and the date line.
 */
#include "platform/system/CrashText.h"

cCrashText::cCrashText(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {
    Clear();
}

void cCrashText::Clear() {
    m_length = 0;
    m_cut = false;
    if (m_capacity > 0)
        m_buffer[0] = '\0';
}

cCrashText& cCrashText::Add(const char* text, size_t length) {
    if (m_cut || m_capacity == 0 || !text)
        return *this;
    // One byte is reserved for the terminator, so this cannot wrap. With capacity 8 and 5
    // characters stored, room is 2: adding "xyz" keeps "xy" and marks the text as cut.
    const size_t room = m_capacity - 1 - m_length;
    if (length > room) {
        length = room;
        m_cut = true;
    }
    for (size_t i = 0; i < length; ++i)
        m_buffer[m_length + i] = text[i];
    m_length += length;
    m_buffer[m_length] = '\0';
    return *this;
}

cCrashText& cCrashText::Add(const char* text) {
    size_t length = 0;
    if (text)
        while (text[length] != '\0')
            ++length;
    return Add(text, length);
}

cCrashText& cCrashText::AddChar(char c) { return Add(&c, 1); }

cCrashText& cCrashText::Hex(uint64_t value, int minDigits) {
    char digits[16];
    int n = 0;
    // Digits come out lowest first and are printed backwards. The loop runs at least once, so 0
    // still gives a digit; 0x1A2B with minDigits 8 gives 00001A2B.
    do {
        digits[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 && n < 16);
    for (int i = n; i < minDigits && i < 32; ++i)
        AddChar('0');
    while (n > 0)
        AddChar(digits[--n]);
    return *this;
}

cCrashText& cCrashText::Dec(int64_t value, int minDigits) {
    // Work on the magnitude as unsigned so the most negative value survives.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (value < 0)
        AddChar('-');
    // 20 digits hold the largest 64-bit value. The sign does not count towards minDigits: -5 with
    // 2 gives -05.
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && n < 20);
    for (int i = n; i < minDigits && i < 32; ++i)
        AddChar('0');
    while (n > 0)
        AddChar(digits[--n]);
    return *this;
}

sCrashTime CrashTimeFromSeconds(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds towards zero, so times before 1970 need a correction: -1 becomes day -1 at
    // 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    sCrashTime t;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    // Days since 1970 to the proleptic Gregorian calendar, counted in
    // 400-year eras that start on 1 March so the leap day ends a year.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    // For 1 January 1970, z is 719468, era 4 and dayOfEra 135080. That gives yearOfEra 369,
    // dayOfYear 306 and mp 10, hence day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // The counted year starts in March, so January and February belong to the next calendar year.
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

void AddCrashFileName(cCrashText& out, const sCrashTime& time) {
    out.Add("crash_log_").Dec(time.year, 4).Dec(time.month, 2).Dec(time.day, 2);
    out.AddChar('-').Dec(time.hour, 2).Dec(time.minute, 2).Dec(time.second, 2).Add(".dmp");
}

void AddCrashDateLine(cCrashText& out, const sCrashTime& time) {
    out.Add("Date: ").Dec(time.month, 2).AddChar('-').Dec(time.day, 2).AddChar('-');
    out.Dec(time.year % 100, 2).AddChar(' ').Dec(time.hour, 2).AddChar(':');
    out.Dec(time.minute, 2).AddChar(':').Dec(time.second, 2);
}

// The result points into path. Without a slash it is the whole path, after a trailing slash an
// empty string, and for null it is null, which Add ignores.
const char* CrashBaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; p && *p; ++p)
        if (*p == '/')
            base = p + 1;
    return base;
}
