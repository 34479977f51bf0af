#pragma once
// The name hash: every step of village generation takes its randomness from a 2-D offset derived
// from the village name (or a villager's name), snapped to a multiple of a cell size.
#include <string_view>

struct VillageOffset
{
    float x;
    float y;
};

// A cell of 0 or NaN counts as 10. The bytes of the text count as signed, as the game always has.
VillageOffset VillageNameOffset(std::string_view text, float cell);
