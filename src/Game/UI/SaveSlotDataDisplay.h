#pragma once
// Text displays of what a save slot holds: the villager, the village, the saved date and time,
// the gender and the attribute. With "Context" they show that slot ("New..." while it holds no
// save); without it, the chosen slot (one blank while that holds none).
#include "Game/Links/GameChoices.h"
#include "Game/UI/TextDisplay.h"

namespace VQ::UI
{

class SaveSlotDataDisplay : public TextDisplay
{
public:
    static constexpr int kNoSlot = -1;

    SaveSlotDataDisplay();
    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    void Show() override;
    // The kind's item of the slot's save into the text.
    virtual void WriteSlotData(const SaveSlotSummary& slot) = 0;
    int GetSlot() const { return slot_; }

private:
    int slot_ = kNoSlot;
};

class SaveGameNameDisplay : public SaveSlotDataDisplay
{
public:
    void WriteSlotData(const SaveSlotSummary& slot) override;
};

class SaveGameVillageDisplay : public SaveSlotDataDisplay
{
public:
    void WriteSlotData(const SaveSlotSummary& slot) override;
};

class SaveGameVillageDateDisplay : public SaveSlotDataDisplay
{
public:
    void WriteSlotData(const SaveSlotSummary& slot) override;
};

class SaveGameVillageTimeDisplay : public SaveSlotDataDisplay
{
public:
    void WriteSlotData(const SaveSlotSummary& slot) override;
};

class SaveGameGenderDisplay : public SaveSlotDataDisplay
{
public:
    void WriteSlotData(const SaveSlotSummary& slot) override;
};

// The body and mind shares of the villager's attribute, on two lines.
class SaveGameAttributeDisplay : public SaveSlotDataDisplay
{
public:
    void WriteSlotData(const SaveSlotSummary& slot) override;
};

} // namespace VQ::UI
