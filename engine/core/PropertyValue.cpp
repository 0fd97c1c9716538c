/*
 * Converts text to and from bool, int and float, and implements the binders that apply this to a
 * caller's member. Nothing is cached: setting writes through the member pointer and getting reads
 * it anew, so the member has to be alive on each call. The typed calls copy through an untyped
 * pointer, so the caller must pass one to the binder's own type. Number parsing reports no errors:
 * unreadable text gives 0, and overflow gives the nearest int limit or infinity.
 */
#include "engine/core/PropertyValue.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/StringUtils.h"

cPropertyValue::~cPropertyValue() = default;

namespace {

// Fixed character sets, so the result does not depend on the locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal order of magnitude of the number text [p, end) (no sign), used
// only to tell overflow from underflow when the number is out of range.
long DecimalMagnitude(const char* p, const char* end) {
    long intDigits = 0;
    long leadingFractionZeros = 0;
    bool seenNonZero = false;
    while (p < end && IsDigit(*p)) {
        // Leading zeros do not count: "007" has one digit.
        if (*p != '0' || seenNonZero) {
            seenNonZero = true;
            ++intDigits;
        }
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p)) {
            if (!seenNonZero) {
                if (*p == '0')
                    ++leadingFractionZeros;
                else
                    seenNonZero = true;
            }
            ++p;
        }
    }
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        // The cap keeps a long run of exponent digits from overflowing; the value stops below
        // 1000000.
        while (p < end && IsDigit(*p) && exponent < 100000)
            exponent = exponent * 10 + (*p++ - '0');
        if (negative)
            exponent = -exponent;
    }
    // "123.4" gives 2, "0.004" gives -3, and "0.004e10" gives 7.
    return (intDigits > 0 ? intDigits - 1 : -leadingFractionZeros - 1) + exponent;
}

} // namespace

int TextToInt(const std::string& text) {
    const char* p = text.c_str();
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    // The negative range reaches one further, to 2147483648. Widened before negating, because
    // -INT_MIN does not fit an int.
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    // Stops at the first other character: "12px" gives 12 and "abc" gives 0.
    while (IsDigit(*p)) {
        value = value * 10 + (*p++ - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
        // the remaining digits are skipped.
        if (value > limit) {
            value = limit;
            while (IsDigit(*p))
                ++p;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

float TextToFloat(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    double value = 0.0;
    // The hex format of from_chars knows no "0x" prefix, so it is stepped over. A bare "0x" is too
    // short for this and reads as decimal 0.
    bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    // from_chars takes no sign of its own here (the sign was taken above).
    if (p < end && *p != '-' && *p != '+') {
        // Text with a second sign does not get here: from_chars would accept the minus in "+-5",
        // which stays 0 instead.
        const char* from = hex ? p + 2 : p;
        auto result = std::from_chars(from, end, value, hex ? std::chars_format::hex : std::chars_format::general);
        // The same error covers too large and too small and leaves value unset, so the text has to
        // tell which: "1e400" becomes infinity and "1e-400" becomes 0.
        if (result.ec == std::errc::result_out_of_range) {
            bool overflow;
            if (hex) {
                // For hex the sign of the exponent decides: a minus after the p means underflow,
                // anything else overflow.
                const char* e = static_cast<const char*>(std::memchr(from, 'p', static_cast<size_t>(result.ptr - from)));
                if (!e)
                    e = static_cast<const char*>(std::memchr(from, 'P', static_cast<size_t>(result.ptr - from)));
                overflow = !(e && e + 1 < result.ptr && e[1] == '-');
            } else {
                overflow = DecimalMagnitude(from, result.ptr) > 0;
            }
            value = overflow ? HUGE_VAL : 0.0;
        } else if (result.ec != std::errc()) {
            // "0x" without hex digits reads as the 0 before the x.
            value = 0.0;
        }
    }
    if (negative)
        value = -value;
    // "1e39" fits a double but not a float, and converting it directly would be undefined, so
    // infinity is returned explicitly.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(value);
}

std::string IntToText(int value) { return IntToString(value); }

std::string FloatToText(float value) { return FloatToString(value); }

// Bool.

void cBoolBinder::SetValue(const void* value, int) {
    if (value)
        *m_member = *static_cast<const bool*>(value);
}

// The other binders here answer true for any text; this one passes on the answer of ParseBool.
bool cBoolBinder::SetString(const std::string& text) { return ParseBool(text, *m_member); }

void cBoolBinder::GetValue(void* out, int) const {
    if (out)
        *static_cast<bool*>(out) = *m_member;
}

void cBoolBinder::GetString(std::string& out) const { out = BoolToString(*m_member); }

// Int.

void cIntBinder::SetValue(const void* value, int) {
    if (value)
        *m_member = *static_cast<const int*>(value);
}

bool cIntBinder::SetString(const std::string& text) {
    *m_member = TextToInt(text);
    // Also true for text that is no number, which sets the member to 0.
    return true;
}

void cIntBinder::GetValue(void* out, int) const {
    if (out)
        *static_cast<int*>(out) = *m_member;
}

void cIntBinder::GetString(std::string& out) const { out = IntToText(*m_member); }

// Float.

void cFloatBinder::SetValue(const void* value, int) {
    if (value)
        *m_member = *static_cast<const float*>(value);
}

bool cFloatBinder::SetString(const std::string& text) {
    *m_member = TextToFloat(text);
    // As with int, unreadable text sets 0 and still answers true.
    return true;
}

void cFloatBinder::GetValue(void* out, int) const {
    if (out)
        *static_cast<float*>(out) = *m_member;
}

void cFloatBinder::GetString(std::string& out) const { out = FloatToText(*m_member); }

// String.

// The string kind has no typed form: text is its only access.
void cStringBinder::SetValue(const void*, int) {}

bool cStringBinder::SetString(const std::string& text) {
    *m_member = text;
    return true;
}

// out is left untouched, so the text has to be fetched through GetString.
void cStringBinder::GetValue(void*, int) const {}

void cStringBinder::GetString(std::string& out) const { out = *m_member; }
