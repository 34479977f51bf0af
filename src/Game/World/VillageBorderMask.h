#pragma once
// The two outlines of a village, drawn as black shapes on a white 256 x 256 mask: the border, five
// circles whose union is the open land, and the lake, three small circles round the lake site.
// The circles are jittered by gradient noise of the village name, so every name has its own
// outline and the same name always the same one.
#include "Display/TextureResource.h"
#include "Game/World/TerrainHeights.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Centre and radii in mask coordinates (0 to 1 across the mask, v downward).
struct MaskCircle
{
    float x, y, rx, ry;
};

// The pixel box the circle is drawn in: right and bottom exclusive.
struct MaskBox
{
    int left, top, right, bottom;
};

MaskBox CircleBox(const MaskCircle& circle);

std::array<MaskCircle, 5> BorderCircles(std::string_view villageName);
// Site in terrain x and z; size is the world size. The mask's v runs against z.
std::array<MaskCircle, 3> LakeCircles(std::string_view villageName, float siteX, float siteZ, int size);

void DrawBorderMask(std::string_view villageName, MaskTexels& mask);
void DrawLakeMask(std::string_view villageName, float siteX, float siteZ, int size, MaskTexels& mask);

// The mask as 32-bit X8R8G8B8 texels for the texture: white 0x00FFFFFF, black 0.
std::vector<std::uint32_t> MaskToX8R8G8B8(const MaskTexels& mask);

// The mask as a managed 256 x 256 X8R8G8B8 texture of the texture manager; empty without a device
// or a texture manager, as the generation itself reads the texels and needs neither.
zr::TextureFileHandle MakeMaskTexture(const MaskTexels& mask);
