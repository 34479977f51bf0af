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
// The main loop sets it to the number of each logic step before the step runs (1 for the first),
// so it equals the application's logic-frame count once the step is done. Kept here rather than
// read from the application so that objects can be driven without the frame.
void SetLogicFrame(std::uint32_t frame);

} // namespace VQ::OBJ
