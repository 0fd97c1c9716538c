#pragma once
#include "engine/image/Image.h"

namespace peoplegen {

// A white round spot of size x size pixels whose alpha falls smoothly from
// the middle to nothing at its rim: the particle of dust and sparkles,
// coloured by the effects' keys.
cImage SoftDot(uint32_t size);

} // namespace peoplegen
