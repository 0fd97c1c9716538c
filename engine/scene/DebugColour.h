#pragma once

// The colour debug views give an object, derived from its address so that
// objects made one after another are told apart: k = (the address's low 32
// bits as a signed integer, shifted right by 3) % 7 (remainder of a
// truncating division, so negative for addresses with bit 31 set), m = k + 1;
// red, green and blue are 0.5 where m has bit 0, 1 or 2 set and 0 elsewhere;
// alpha is 1. Addresses 8 apart get neighbouring colours, 56 apart the same.
void DebugColourFor(const void* address, float out[4]);
