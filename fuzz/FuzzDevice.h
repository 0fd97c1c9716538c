#pragma once

class cDirectXTexture;

// Makes the graphics device once per process, on a hidden 64x48 window (the
// offscreen video driver when none is chosen), with the log quiet. Targets
// that load into device buffers and textures call it first; it ends the run
// when no device can be made, since a run without one would test nothing.
void MakeFuzzDevice();

// Draws one quad over the target with the texture on stage 0 and reads a
// pixel back, so the device uploads whatever the texture holds (uploads
// happen when something draws with it). A null or empty texture draws untextured.
void DrawWithTexture(cDirectXTexture* texture);
