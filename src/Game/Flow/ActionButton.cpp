#include "Game/Flow/ActionButton.h"

#include "Game/Flow/GameMgr.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Villagers/VondriController.h"

namespace VQ::UI
{

ActionButton::~ActionButton() = default;

void ActionButton::Activate()
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    const VQ::OBJ::ObjectHandle player =
        objects != nullptr ? objects->GetHumanVondri() : VQ::OBJ::ObjectHandle();
    if (auto* controller = VQ::OBJ::ControllerOf(player.Get()))
    {
        // The click replaces whatever the villager meant to do.
        controller->requestQueue.clear();
        controller->RequestAction(action_, target_);
    }
    // Not now: the click is still being handled inside the menu this would tear down.
    if (VQ::GameMgr* game = VQ::GameMgr::Instance())
        game->RequestCloseInteractMenu();
}

} // namespace VQ::UI
