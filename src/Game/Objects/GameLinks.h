#pragma once
// What objects learn from the layers above them. Each fact is read in exactly one place so that
// the game manager and the application frame can take them over without touching the objects.
#include <cstdint>

namespace VQ::OBJ
{

// Whether the village clock runs this step. The game manager stops it during the tutorial; until
// it exists, time always flows.
bool IsVillageTimeFlowing();

// The number of the current logic frame; an object updates at most once per number.
std::uint32_t CurrentLogicFrame();
// Until the application frame counts its logic frames, the number is kept here.
void SetLogicFrame(std::uint32_t frame);

} // namespace VQ::OBJ
