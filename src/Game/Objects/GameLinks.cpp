/*
 * Answers objects' questions through two installed links, or with fixed defaults when the game
 * link is absent. The setters only store the pointer and take no ownership, so a link has to be
 * cleared with null before its object dies. IsTimeFlowing adds a rule of its own, joining the
 * tutorial step with the state of the human villager's controller.
 */
#include "Game/Objects/GameLinks.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"

namespace VQ::OBJ
{
namespace
{
GameLink* g_game = nullptr;
VillageLink* g_village = nullptr;
std::uint32_t g_logicFrame = 0;
} // namespace

void SetGameLink(GameLink* link)
{
    g_game = link;
}

std::uint32_t GetTutorialStep()
{
    // One past the last step reads as a finished tutorial, so without a link IsTimeFlowing returns
    // true before it needs an object manager.
    return g_game != nullptr ? g_game->GetTutorialStep() : kLastTutorialStep + 1;
}

CullingView GetCullingView()
{
    return g_game != nullptr ? g_game->GetCullingView() : CullingView{};
}

bool IsRewardLogging()
{
    return g_game != nullptr && g_game->IsRewardLogging();
}

ObjectHandle GameLink::GetHoverTarget() const
{
    return {};
}

ObjectHandle GetHoverTarget()
{
    return g_game != nullptr ? g_game->GetHoverTarget() : ObjectHandle();
}

GameLink* GetGameLink()
{
    return g_game;
}

bool SaveCurrentSlot()
{
    return g_game != nullptr && g_game->SaveCurrentSlot();
}

bool IsTimeFlowing(const Object* object)
{
    if (GetTutorialStep() > kLastTutorialStep)
        return true;
    const ObjectMgr* objects = ObjectMgr::Instance();
    if (objects == nullptr)
        return false;
    const ObjectHandle human = objects->GetHumanVondri();
    const ControllerLink* controller = FindComponent<ControllerLink>(human.Get(), kDataController);
    if (controller == nullptr || controller->GetStateIndex() != kStateSleeping)
        return false;
    return object == nullptr || object == human.Get();
}

void SetVillageLink(VillageLink* link)
{
    g_village = link;
}

VillageLink* GetVillageLink()
{
    return g_village;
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
