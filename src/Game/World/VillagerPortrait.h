#pragma once
// A villager's portrait: its body and face under a fixed camera and light, its name on a white
// band, drawn off screen once at generation and copied into its cell of the gossip icon sheet,
// where the emote bubbles show it.
#include "Display/TextureResource.h"
#include "Game/Objects/ObjectHandle.h"

namespace zr
{

inline constexpr const char* kGossipIconsFile = "Resources\\Textures\\gossip_icons.tga";
inline constexpr int kPortraitSize = 58;
inline constexpr int kPortraitSlotCount = 8;

// Top-left pixel of slot k's portrait in the sheet: column k div 4, row 4 + k mod 4 of the
// 64-pixel grid, 3 pixels inside the cell.
struct PortraitOrigin
{
    int x;
    int y;
};
PortraitOrigin PortraitCellOrigin(int slot);

// Until the device can be drawn on: a lost device is slept on, one ready for its reset is reset.
// False only when there is no display manager to reset it and it is not usable, so nothing is
// drawn.
bool WaitForUsableDevice();

// Draws the villager of slot k (0 to 7) into its cell of the sheet and rebuilds the sheet's
// smaller levels. A slot outside the eight cells, a villager without a body, or a sheet without
// a texture draws nothing.
void RenderVillagerPortrait(int slot, const VQ::OBJ::ObjectHandle& villager, const TextureFileHandle& sheet);

} // namespace zr
