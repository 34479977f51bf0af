/*
 * Both buttons read one parameter when baked and act on it when clicked. Leaving the interact menu
 * is only asked for, never done inside the click. The chosen slot is kept outside the buttons and
 * each slot button compares itself with it on every update, so choosing one puts the others out
 * without the buttons knowing of each other.
 */
#include "Game/Flow/GameButtons.h"

#include "Application/CommandMgr.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Links/GameChoices.h"

#include <cstdint>

namespace VQ::UI
{

// ---- GossipButton ----

void GossipButton::Bake(const float menuScale[2])
{
    Button::Bake(menuScale);
    // Set again before the read, so that a second Bake does not start from what an earlier one
    // found.
    keepAction_ = true;
    GetParamBool(kParamContext, keepAction_);
}

void GossipButton::Activate()
{
    if (!keepAction_)
    {
        const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
        const VQ::OBJ::ObjectHandle player =
            objects != nullptr ? objects->GetHumanVondri() : VQ::OBJ::ObjectHandle();
        if (auto* controller =
                VQ::OBJ::FindComponent<VQ::OBJ::ControllerLink>(player.Get(), VQ::OBJ::kDataController))
            controller->SetPerform(VQ::OBJ::kPerformNone, VQ::OBJ::ObjectHandle());
    }
    // Queued, not executed, so the menu is not switched in the middle of its own click.
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->QueueCommand("UI_SetMenu InGame");
    RequestCloseInteractMenu();
}

// ---- SaveSlotButton ----

void SaveSlotButton::Bake(const float menuScale[2])
{
    Button::Bake(menuScale);
    std::int32_t slot = 0;
    GetParamInt(kParamContext, slot);
    slot_ = slot;
}

bool SaveSlotButton::IsChosen() const
{
    SaveSlotSummary summary;
    // Both must hold: a chosen slot without a save stays unlit. The summary is filled only to
    // learn whether there is one.
    return slot_ == GetChosenSaveSlot() && GetSaveSlot(slot_, summary);
}

void SaveSlotButton::Update(float)
{
    const bool chosen = IsChosen();
    // While lit, the button machine is skipped and the mouse has no effect; the button goes back
    // to Normal once its slot is no longer the chosen one or holds no save.
    if (GetState() == kStateActive)
    {
        if (!chosen)
            SetState(kStateNormal);
        return;
    }
    // The chosen slot's button lights up whatever the mouse does; the machine's own Active
    // (a click released on it) is where another slot gets chosen.
    if (chosen && GetState() != kStateDisabled)
    {
        SetState(kStateActive);
        return;
    }
    RunButtonMachine();
}

void SaveSlotButton::Activate()
{
    ChooseSaveSlot(slot_);
}

} // namespace VQ::UI
