/*
 * Turns property text into numbers in bound memory and back. ScanFloats and ScanHex walk the text
 * once and stop at the first character they cannot use; the matrix and vector forms are built on
 * the first, the hexadecimal binder on the second. The binders write straight through the member
 * pointer and keep no copy, so a change made to the member elsewhere shows in the next read.
 */
#include "engine/scene/PropertyBinders.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One "%f" conversion at p: blanks, a sign, then what strtod takes.
// Answers the position after the number, or null when there is none.
const char* ScanOneFloat(const char* p, const char* end, float& out) {
    while (p < end && IsBlank(*p))
        ++p;
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // from_chars takes no plus sign, so the sign is consumed by hand. A second one must fail here,
    // or from_chars would accept the minus in "+-5".
    if (p >= end || *p == '+' || *p == '-')
        return nullptr;
    double value = 0.0;
    const char* next = nullptr;
    // The hex format of from_chars does not take the 0x prefix, so it is skipped, but only when a
    // digit follows: "0xg" reads as 0 and the scan stops at the x.
    bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
               (HexDigit(p[2]) >= 0 || (p[2] == '.' && end - p > 3 && HexDigit(p[3]) >= 0));
    auto result = hex ? std::from_chars(p + 2, end, value, std::chars_format::hex)
                      : std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return nullptr;
    next = result.ptr;
    float f;
    if (result.ec == std::errc::result_out_of_range) {
        // The core's reader tells overflow from underflow the way atof does.
        f = TextToFloat(std::string(start, next));
    } else {
        // Only this branch applies the sign; the text handed over above begins at start and
        // already holds it.
        if (negative)
            value = -value;
        // Converting a finite double beyond float's range is undefined, so 1e39 becomes infinity
        // here.
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
            f = value > 0 ? HUGE_VALF : -HUGE_VALF;
        else
            f = static_cast<float>(value);
    }
    out = f;
    return next;
}

} // namespace

int ScanFloats(const std::string& text, float* out, int count) {
    const char* p = text.data();
    const char* end = p + text.size();
    int n = 0;
    while (n < count) {
        const char* next = ScanOneFloat(p, end, out[n]);
        if (!next)
            break;
        p = next;
        ++n;
    }
    return n;
}

bool ScanHex(const std::string& text, uint32_t& value) {
    const char* p = text.c_str();
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
        p += 2;
    if (HexDigit(*p) < 0)
        return false;
    uint64_t v = 0;
    for (; HexDigit(*p) >= 0; ++p) {
        v = v * 16 + static_cast<uint64_t>(HexDigit(*p));
        // Holding v at 2^32 keeps the next multiplication well inside 64 bits, however long the
        // text is: "123456789" ends as 0xFFFFFFFF.
        if (v > 0xFFFFFFFFull)
            v = 0x100000000ull; // saturates below
    }
    uint32_t word = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
    // The negation wraps modulo 2^32, so "-1" gives 0xFFFFFFFF.
    value = negative ? static_cast<uint32_t>(0u - word) : word;
    return true;
}

std::string HexToText(uint32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    return std::string(buffer, result.ptr);
}

// Matrix.

void cMatrixBinder::SetValue(const void* value, int) {
    if (value)
        std::memcpy(m_member->Data(), value, sizeof(float) * 16);
}

bool cMatrixBinder::SetString(const std::string& text) {
    float v[12];
    // The current values are loaded first, so a short text such as "2 0 0" replaces row 0 and
    // keeps the other rows.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            v[row * 3 + col] = m_member->At(row, col);
    int scanned = ScanFloats(text, v, 12);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col)
            m_member->At(row, col) = v[row * 3 + col];
        m_member->At(row, 3) = row == 3 ? 1.0f : 0.0f;
    }
    // Column 4 has been rewritten by now even when nothing was scanned and the answer is false.
    return scanned > 0;
}

void cMatrixBinder::GetValue(void* out, int) const {
    if (out)
        std::memcpy(out, m_member->Data(), sizeof(float) * 16);
}

void cMatrixBinder::GetString(std::string& out) const { out = Format(*m_member); }

std::string cMatrixBinder::Format(const cMatrix& m) {
    std::string text;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            if (!text.empty())
                text += ' ';
            text += FloatToText(m.At(row, col));
        }
    return text;
}

// Hexadecimal word.

void cHexBinder::SetValue(const void* value, int) {
    if (value)
        *m_member = *static_cast<const uint32_t*>(value);
}

bool cHexBinder::SetString(const std::string& text) { return ScanHex(text, *m_member); }

void cHexBinder::GetValue(void* out, int) const {
    if (out)
        *static_cast<uint32_t*>(out) = *m_member;
}

void cHexBinder::GetString(std::string& out) const { out = HexToText(*m_member); }

// Three floats.

void cVectorText::Parse(const std::string& text, cVector3& out) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    // The count is not needed: "5 7" leaves the last zero in place and gives (5, 7, 0).
    ScanFloats(text, v, 3);
    out = cVector3(v[0], v[1], v[2]);
}

std::string cVectorText::Format(const cVector3& v) {
    return FloatToText(v.x) + " " + FloatToText(v.y) + " " + FloatToText(v.z);
}
