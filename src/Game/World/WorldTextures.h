#pragma once
// Textures the world reads on the processor rather than draws.
#include "Game/World/ColorRamp.h"

namespace VQ::OBJ
{

// Copies the texels of the texture file into the ramp (read once, in processor memory); the
// ramp stays unloaded when there is no texture manager or the file gives no texture.
void LoadColorRamp(const char* fileName, zr::ColorRamp& ramp);

} // namespace VQ::OBJ
