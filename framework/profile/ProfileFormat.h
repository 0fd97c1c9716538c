#pragma once
#include <cstdint>
#include <string>

#include "engine/core/StringUtils.h"

class cMemoryStream;
class cStream;

// The bytes every profile file shares. Numbers are little-endian; a flag is
// one byte (0 or 1 written, any non-zero byte read as true); a wide string is
// a 32-bit count of UTF-16 code units and the units; records that carry the
// profiles begin with the four bytes "PRFL".
//
// A checksummed block is a 32-bit payload size, the payload's Adler-32 and
// the payload; "profiles.data" and every ".profile" file are one such block.

constexpr char kProfileMagic[4] = {'P', 'R', 'F', 'L'};
constexpr uint32_t kProfileFormatVersion = 106;
// Oldest record version the lists accept.
constexpr uint32_t kOldestProfileListVersion = 100;
// Room reserved for building a list record (a profile record grows as it
// is written: reserving a megabyte up front costs more than it saves).
constexpr uint32_t kProfileListReserve = 10240;
// No profile file comes near this; a bigger file is not read at all.
constexpr uint32_t kMaxProfileFileBytes = 64 * 1024 * 1024;

constexpr const char* kProfileListFileName = "profiles.data";
constexpr const char* kSlotListFileName = "saveslots.data";
constexpr const char* kProfileFileExtension = ".profile";
constexpr const char* kSaveSlotFolderName = "SaveSlots";

// Writes size, Adler-32 and the payload's bytes; false when a write falls short.
bool WriteChecksummedBlock(const cMemoryStream& payload, cStream& target);
// Reads one block from the source's position into payload, positioned at its
// start. The size is checked against the bytes the source still holds before
// anything is allocated. False, with payload untouched, when the source has
// 7 bytes or fewer, ends inside the block, or the checksum differs.
bool ReadChecksummedBlock(cStream& source, cMemoryStream& payload);

bool WriteMagic(cStream& stream);
// True when the next four bytes are the magic.
bool ReadMagic(cStream& stream);
bool WriteWideString(cStream& stream, const wstring16& text);
// False, with text untouched, when the count claims more units than remain.
bool ReadWideString(cStream& stream, wstring16& text);

// The file name of a profile or save slot: the name's UTF-8 bytes, each as a
// signed 8-bit number in decimal ("Bob" gives "6611198", e-diaeresis
// "-61-85"), then ".profile" when asked for. Only digits, '-', '_' and the
// extension appear, so a name never reaches outside its folder, and two names
// never share a file: bytes from 32 upward read back unambiguously, and a
// control byte (below 32, whose digits would run into its neighbours') is
// written as '_' and two digits instead. Empty for an empty name, or one
// whose file name would not fit a file system's 255-byte limit together with
// the temporary name a save writes first.
std::string ProfileFileName(const wstring16& name, bool withExtension);
// The name a file's base name (without ".profile") was made from, for
// rebuilding a list that was lost. False when ProfileFileName makes that
// base name from no name.
bool ProfileNameFromFileName(const std::string& baseName, wstring16& name);

// "engine_directory" from the settings, with a '/' after it; empty while the
// settings name no folder (nothing is then read or written).
std::string GetProfileFolder();
// The current directory + "/SaveSlots/"; empty when it is unknown.
std::string GetSaveSlotFolder();
// The folder (slot or profile) + ProfileFileName with the extension; empty
// when either is empty.
std::string GetProfileFilePath(const wstring16& name, bool inSlotFolder);

// Writes payload as one checksummed block through a temporary file that is
// flushed and renamed over path. False, with a log line and the old file
// kept, when that fails or the file would be larger than a reader takes
// (kMaxProfileFileBytes).
bool SaveChecksummedFile(const std::string& path, const cMemoryStream& payload);

enum class eProfileFileRead { kRead, kMissing, kFailed };
// The whole file in bytes, positioned at 0. kMissing when nothing is at the
// path; kFailed (with a log line) when something is there that cannot be
// read, or is larger than any profile file.
eProfileFileRead ReadProfileFileBytes(const std::string& path, cMemoryStream& bytes);
