/*
 * Reads the display manager's resolution list in place, so ResolutionAt points into that list and
 * copies nothing.
 */
#include "Game/UI/DisplayModes.h"

#include "Display/DisplayMgr.h"

namespace VQ::UI
{

const std::vector<std::pair<int, int>>& Resolutions()
{
    // Static, so the reference returned without a display manager stays valid.
    static const std::vector<std::pair<int, int>> kNone;
    const zr::DisplayMgr* display = zr::DisplayMgr::Instance();
    return display != nullptr ? display->GetResolutions() : kNone;
}

const std::pair<int, int>* ResolutionAt(int mode)
{
    const std::vector<std::pair<int, int>>& list = Resolutions();
    return mode >= 0 && static_cast<std::size_t>(mode) < list.size() ? &list[static_cast<std::size_t>(mode)]
                                                                     : nullptr;
}

} // namespace VQ::UI
