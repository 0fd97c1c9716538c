/*
 * Text helpers: conversion between UTF-8 and 16-bit units, number and bool text, trimming,
 * replacing, command lines and the Adler-32 checksum. Both directions of the conversion work one
 * 16-bit unit at a time, so a sequence has at most three bytes. JoinCommandLine writes the quoting
 * that SplitCommandLine and ReadQuotedArgument undo, and the two sides have to change together.
 * Lower-casing touches only A to Z.
 */
#include "engine/core/StringUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/core/Random.h"

int Utf8DecodeChar(const char* bytes, char16_t& unit) {
    // A C string may end inside a sequence: the terminator is never taken
    // as a continuation byte, nor is anything behind it read.
    size_t available = 1;
    // Three bytes are the longest sequence the decoder takes, so counting further is needless.
    if (bytes[0] != '\0')
        while (available < 3 && bytes[available] != '\0')
            ++available;
    const int used = Utf8DecodeChar(bytes, available, unit);
    if (used > 0)
        return used;
    // A cut sequence still uses up one byte, so a caller walking the text moves on.
    unit = 0xFFFD;
    return 1;
}

// The number of leading one bits in the first byte gives the sequence length. Returns the bytes
// used, or 0 when the text ends before the sequence does, in which case unit is not set.
int Utf8DecodeChar(const char* bytes, size_t available, char16_t& unit) {
    if (available == 0)
        return 0;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    int ones = 0;
    while (ones < 8 && (b0 & (0x80u >> ones)))
        ++ones;
    if (ones == 0) {
        unit = b0;
        return 1;
    }
    if (ones == 2) {
        if (available < 2)
            return 0;
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        // The mask drops the length bits of the first byte: C3 A9 gives 0xC0 | 0x29 = 0xE9.
        unit = static_cast<char16_t>(((b0 << 6) & 0x7FF) | (b1 & 0x3F));
        return 2;
    }
    if (ones == 3) {
        if (available < 3)
            return 0;
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        const auto b2 = static_cast<unsigned char>(bytes[2]);
        // Here the cast to 16 bits drops the length bits: E2 82 AC gives 0x2000 | 0x80 | 0x2C =
        // 0x20AC.
        unit = static_cast<char16_t>((b0 << 12) | ((b1 << 6) & 0xFFF) | (b2 & 0x3F));
        return 3;
    }
    // A stray continuation byte or the start of a longer sequence is replaced byte by byte, so a
    // four-byte character becomes four 0xFFFD units.
    unit = 0xFFFD;
    return 1;
}

void Utf8ToWide(const std::string& utf8, wstring16& out) {
    out.clear();
    // Each unit uses at least one byte, so the byte count is room enough.
    out.reserve(utf8.size());
    // Stop at an embedded zero, like the C string walk it stands for.
    size_t end = utf8.find('\0');
    if (end == std::string::npos)
        end = utf8.size();
    size_t i = 0;
    while (i < end) {
        char16_t unit = 0;
        const int used = Utf8DecodeChar(utf8.data() + i, end - i, unit);
        if (used == 0)
            break; // a sequence cut by the end of the text
        out.push_back(unit);
        i += static_cast<size_t>(used);
    }
}

wstring16 ToWide(const std::string& utf8) {
    wstring16 out;
    Utf8ToWide(utf8, out);
    return out;
}

std::string EncodeUtf8String(const wstring16& wide) {
    std::string out;
    out.reserve(wide.size());
    // Surrogates are not paired up: each half is written as its own three-byte sequence, which
    // Utf8DecodeChar turns back into the same unit.
    for (char16_t u : wide) {
        if (u <= 0x7F) {
            out.push_back(static_cast<char>(u));
        } else if (u <= 0x7FF) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

void WideToUtf8(const wstring16& wide, std::string& out) { out = EncodeUtf8String(wide); }
std::string ToUtf8(const wstring16& wide) { return EncodeUtf8String(wide); }

wstring16 ReverseWide(const wstring16& wide) { return wstring16(wide.rbegin(), wide.rend()); }

std::string ToLower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

wstring16 ToLowerW(const wstring16& text) {
    wstring16 out = text;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

std::string Sprintf256(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Output beyond 255 characters is cut, and the buffer stays terminated.
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer);
}

std::string IntToString(int value) { return Sprintf256("%i", value); }
void FormatInt(int value, std::string& out) { out = IntToString(value); }
std::string FloatToString(float value) {
    // "%f" of a huge float is longer than 256 characters; print it whole.
    char buffer[64];
    // snprintf answers the full length even when it cuts the output, which gives the size for the
    // second attempt.
    int n = std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%f", static_cast<double>(value));
    big.resize(static_cast<size_t>(n));
    return big;
}

// The result is the parsed value, not a success flag: "false" and unreadable text both answer
// false.
bool ParseBool(const std::string& text, bool& out) {
    out = text == "1" || text == "true";
    return out;
}

const char* BoolToString(bool value) { return value ? "true" : "false"; }

float RandomRange(float a, float b) {
    // An empty or reversed range gives a and draws no number, so the Rand sequence does not
    // advance.
    if (a >= b)
        return a;
    // Rand reaches 32767, so r runs from 0 to 1 with both ends included.
    const float r = static_cast<float>(Rand() / 32767.0);
    return a + r * (b - a);
}

void TrimString(std::string& text) {
    // Control characters count as blanks too. The unsigned cast keeps UTF-8 bytes from 0x80 up
    // from comparing as negative and being trimmed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    size_t end = text.size();
    while (end > start && blank(text[end - 1]))
        --end;
    text = text.substr(start, end - start);
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty())
        return; // nothing to find; searching for it would never end
    size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        // Stepping over the inserted text keeps it from being searched again; replacing "a" with
        // "aa" would otherwise never end.
        pos += with.size();
    }
}

// Gives the first match when the text is listed twice, and -1 when it is absent.
int FindStringIndex(const std::vector<std::string>& list, const std::string& text) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == text)
            return static_cast<int>(i);
    return -1;
}

namespace {

bool IsCommandSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A quoted argument's text from just after its opening quotes; p ends past
// the closing run of quotes.
std::string ReadQuotedArgument(const char*& p) {
    std::string arg;
    while (*p && *p != '"') {
        if (*p != '\\') {
            arg.push_back(*p++);
            continue;
        }
        size_t slashes = 0;
        while (*p == '\\') {
            ++slashes;
            ++p;
        }
        // Backslashes are special only in front of a quote; elsewhere they are kept as they are.
        if (*p != '"') {
            arg.append(slashes, '\\');
            continue;
        }
        // Each pair before a quote stands for one backslash, and an odd one left over makes the
        // quote literal. Three backslashes and a quote give one backslash and a quote; two give
        // one backslash and end the argument.
        arg.append(slashes / 2, '\\');
        if (slashes % 2 == 0)
            break; // the closing quote
        arg.push_back('"');
        ++p;
    }
    while (*p == '"')
        ++p;
    return arg;
}

} // namespace

void SplitCommandLine(std::vector<std::string>& out, const char* commandLine) {
    out.clear();
    if (!commandLine)
        return;
    const char* p = commandLine;
    while (*p) {
        while (*p && IsCommandSeparator(*p))
            ++p;
        if (!*p)
            break;
        std::string arg;
        if (*p == '"') {
            // A run of opening quotes counts as one, as does a closing run.
            while (*p == '"')
                ++p;
            arg = ReadQuotedArgument(p);
        } else {
            // Outside an opening quote, quotes and backslashes are plain characters: -x="a b"
            // splits into -x="a and b".
            while (*p && !IsCommandSeparator(*p))
                arg.push_back(*p++);
        }
        if (!arg.empty())
            out.push_back(arg);
    }
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        // SplitCommandLine drops empty arguments as well.
        if (arg.empty())
            continue;
        if (!line.empty())
            line += ' ';
        // A leading quote forces quoting because the splitter would take it as an opening one; a
        // quote further in does not.
        const bool plain = arg[0] != '"' && std::none_of(arg.begin(), arg.end(), IsCommandSeparator);
        if (plain) {
            line += arg;
            continue;
        }
        line += '"';
        // Length of the backslash run just before the current character. The run is already
        // written once, so a quote after one backslash adds two more, and the splitter reads the
        // three back as one backslash and a literal quote.
        size_t slashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++slashes;
                line += c;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote escaped.
            if (c == '"')
                line.append(slashes + 1, '\\');
            slashes = 0;
            line += c;
        }
        // ... and so are those before the closing quote.
        line.append(slashes, '\\');
        line += '"';
    }
    return line;
}

// The low half of adler is the running byte sum and the high half the sum of those sums. Passing
// the previous result continues a checksum over the next block; a new one starts from 1. The
// single byte 0x61 gives 98 in both halves, 0x00620062.
uint32_t Adler32Update(uint32_t adler, const void* bytes, size_t length) {
    constexpr uint32_t kMod = 65521;
    uint32_t a = adler & 0xFFFF;
    uint32_t b = adler >> 16;
    const auto* p = static_cast<const unsigned char*>(bytes);
    // 5552 is the largest run whose sums cannot overflow 32 bits before the modulo.
    while (length > 0) {
        size_t run = length < 5552 ? length : 5552;
        length -= run;
        while (run--) {
            a += *p++;
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return a | (b << 16);
}

uint32_t Adler32(const void* bytes, size_t length) { return Adler32Update(1, bytes, length); }
