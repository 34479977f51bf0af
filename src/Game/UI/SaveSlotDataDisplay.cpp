/*
 * Looks up a save slot's summary and leaves it to each derived kind to write its own item through
 * WriteSlotData. Bake fixes the slot when the layout names one; otherwise Update asks for the
 * chosen slot again in each step. The text is rewritten at every Update, so it follows a slot that
 * is filled or emptied meanwhile.
 */
#include "Game/UI/SaveSlotDataDisplay.h"

#include "Platform/System/Text.h"

#include <cstdint>

namespace VQ::UI
{

SaveSlotDataDisplay::SaveSlotDataDisplay()
{
    SetLive(true);
}

void SaveSlotDataDisplay::Bake(const float menuScale[2])
{
    TextDisplay::Bake(menuScale);
    std::uint32_t slot = 0;
    slot_ = GetParamUnsigned(kParamContext, slot) ? static_cast<int>(slot) : kNoSlot;
}

void SaveSlotDataDisplay::Update(float)
{
    const bool named = HasParam(kParamContext);
    if (!named)
        slot_ = GetChosenSaveSlot();
    SaveSlotSummary summary;
    if (GetSaveSlot(slot_, summary))
        WriteSlotData(summary);
    else
        SetText(named ? "New..." : " ");
}

void SaveSlotDataDisplay::Show()
{
    TextDisplay::Show();
    // Without a "Context" the slot is only known once Update has fetched it, so the text is left
    // to the next step.
    if (!HasParam(kParamContext))
        return;
    SaveSlotSummary summary;
    if (GetSaveSlot(slot_, summary))
        WriteSlotData(summary);
    else
        SetText("New...");
}

void SaveGameNameDisplay::WriteSlotData(const SaveSlotSummary& slot)
{
    SetText(slot.villagerName.CStr());
}

void SaveGameVillageDisplay::WriteSlotData(const SaveSlotSummary& slot)
{
    SetText(slot.villageName.CStr());
}

void SaveGameVillageDateDisplay::WriteSlotData(const SaveSlotSummary& slot)
{
    SetText(slot.date.CStr());
}

void SaveGameVillageTimeDisplay::WriteSlotData(const SaveSlotSummary& slot)
{
    SetText(slot.time.CStr());
}

void SaveGameGenderDisplay::WriteSlotData(const SaveSlotSummary& slot)
{
    SetText(slot.male ? "Male" : "Female");
}

void SaveGameAttributeDisplay::WriteSlotData(const SaveSlotSummary& slot)
{
    // The cast drops the fraction and the second share is the remainder, so the two add up to 100:
    // 0.625 gives 62 and 38.
    const int body = static_cast<int>(slot.attribute * 100.0f);
    SetText(plat::FormatC("Body: %2d\nMind: %2d", body, 100 - body).c_str());
}

} // namespace VQ::UI
