#include "Game/Objects/GameLinks.h"

namespace VQ::OBJ
{
namespace
{
std::uint32_t g_logicFrame = 0;
}

bool IsVillageTimeFlowing()
{
    return true;
}

std::uint32_t CurrentLogicFrame()
{
    return g_logicFrame;
}

void SetLogicFrame(std::uint32_t frame)
{
    g_logicFrame = frame;
}

} // namespace VQ::OBJ
