#pragma once
// The display's list of resolutions as the screen-mode widgets read it.
#include <utility>
#include <vector>

namespace VQ::UI
{

// Empty without a display manager.
const std::vector<std::pair<int, int>>& Resolutions();
// The entry at that index; null outside the list.
const std::pair<int, int>* ResolutionAt(int mode);

} // namespace VQ::UI
