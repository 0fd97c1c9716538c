#pragma once

// A device on a hidden window (the offscreen video driver when none is
// chosen) for targets that load mesh scenes into device buffers; the log is
// switched off. False when no device could be made.
bool MakeFuzzDevice();
