#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Stream.h"

// The binary conventions of every record the engine writes: little-endian
// 32-bit integers and IEEE single floats, bools as one byte (0 or 1 written,
// any non-zero byte read as true), strings as a 32-bit byte count and the
// bytes (no terminator), containers as a 32-bit count and the elements, maps
// in ascending byte-wise key order.
//
// Writers answer whether every byte was written. Readers check each count
// and length against the bytes that remain in the stream before they
// allocate anything; on a short or implausible record they answer false and
// leave the target as it was (the stream position is then unspecified).
// Readers do not log: the caller knows which file was bad and says so.

bool StreamWriteInt(cStream& stream, int32_t value);
bool StreamWriteUInt(cStream& stream, uint32_t value);
bool StreamWriteFloat(cStream& stream, float value);
bool StreamWriteBool(cStream& stream, bool value);
bool StreamWriteString(cStream& stream, const std::string& value);
bool StreamWriteStringVector(cStream& stream, const std::vector<std::string>& values);
bool StreamWriteIntMap(cStream& stream, const std::map<std::string, int32_t>& values);

bool StreamReadInt(cStream& stream, int32_t& value);
bool StreamReadUInt(cStream& stream, uint32_t& value);
bool StreamReadFloat(cStream& stream, float& value);
bool StreamReadBool(cStream& stream, bool& value);
bool StreamReadString(cStream& stream, std::string& value);
bool StreamReadStringRef(std::string& value, cStream& stream);
bool StreamReadStringVector(cStream& stream, std::vector<std::string>& values);
// A key read twice keeps its later value; entries held before are dropped.
bool StreamReadIntMap(cStream& stream, std::map<std::string, int32_t>& values);

// Reads a 32-bit element count and checks that count elements of at least
// minBytesEach bytes can still follow in the stream.
bool StreamReadCount(cStream& stream, uint32_t& count, uint32_t minBytesEach);
