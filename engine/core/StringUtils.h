#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Narrow text is UTF-8; text shown to the player is UTF-16.
using wstring16 = std::u16string;

// Decodes one UTF-8 sequence of at most three bytes; answers the bytes used.
// Sequences the engine does not handle (continuation bytes, four-byte forms)
// give U+FFFD and use one byte; so does a sequence cut by the terminating zero.
int Utf8DecodeChar(const char* bytes, char16_t& unit);
// As above, but never reads past 'available' bytes; 0 when the sequence is cut.
int Utf8DecodeChar(const char* bytes, size_t available, char16_t& unit);
void Utf8ToWide(const std::string& utf8, wstring16& out);
wstring16 ToWide(const std::string& utf8);
std::string EncodeUtf8String(const wstring16& wide);
void WideToUtf8(const wstring16& wide, std::string& out);
std::string ToUtf8(const wstring16& wide);
wstring16 ReverseWide(const wstring16& wide);
std::string ToLower(const std::string& text);
wstring16 ToLowerW(const wstring16& text);

// printf into a 256-character buffer; longer output is cut.
std::string Sprintf256(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string IntToString(int value);
void FormatInt(int value, std::string& out);
std::string FloatToString(float value);
// True exactly for "1" and "true" (case-sensitive); the result is also stored in out.
bool ParseBool(const std::string& text, bool& out);
const char* BoolToString(bool value);

// a when a >= b, otherwise a + r * (b - a) with r = Rand() / 32767.
float RandomRange(float a, float b);

void TrimString(std::string& text);
void ReplaceAll(std::string& text, const std::string& what, const std::string& with);
int FindStringIndex(const std::vector<std::string>& list, const std::string& text);
// Arguments separated by blanks, tabs and line ends. One that begins with a
// double quote runs to the next unescaped quote, separators included: in it
// 2n backslashes before a quote give n backslashes (the quote ends it), 2n+1
// give n backslashes and the quote itself; other backslashes are kept.
// Anywhere else quotes and backslashes are ordinary. Empty ones are dropped.
void SplitCommandLine(std::vector<std::string>& out, const char* commandLine);
// The command line SplitCommandLine splits into exactly these arguments
// (empty ones, which it would drop, are left out).
std::string JoinCommandLine(const std::vector<std::string>& args);

uint32_t Adler32(const void* bytes, size_t length);
// Continues a running sum (start with 1) so large inputs can be summed in pieces.
uint32_t Adler32Update(uint32_t adler, const void* bytes, size_t length);
