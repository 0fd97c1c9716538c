#pragma once
#include "engine/text/TextTable.h"

class cStream;

// The packed form of a text table (all integers unsigned 32-bit little-endian,
// strings without terminator):
//   chapter count, then per chapter: name length, name, section count, sections;
//   per section: name length, name, phrase count, phrases;
//   per phrase: name length, name, text length in UTF-16 units, the units.
// Every level is written in ascending byte order of its names.
void WritePackedTexts(cStream& stream, const cTextTable& table);

// Reads the packed form from the stream's position. Every count and length is
// checked against the bytes that remain before anything is allocated for it.
// A repeated name replaces the earlier entry, and the map it holds is emptied
// before it is filled again. False on bytes that do not hold a whole table;
// the table is then empty and 'error' says what was wrong.
bool ReadPackedTexts(cStream& stream, cTextTable& table, std::string* error = nullptr);
