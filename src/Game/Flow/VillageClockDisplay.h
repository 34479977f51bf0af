#pragma once
// The village's date and time as the HUD shows them, read from the village clock every logic
// step. The game flow registers them with the menu manager.
#include "Game/UI/TextDisplay.h"

namespace VQ::UI
{

// "Mar. 12, 2005" from the village clock, every logic step.
class VillageDateDisplay : public TextDisplay
{
public:
    VillageDateDisplay();
    void Update(float dt) override;
};

// " 1:05 PM" from the village clock, every logic step.
class VillageTimeDisplay : public TextDisplay
{
public:
    VillageTimeDisplay();
    void Update(float dt) override;
};

} // namespace VQ::UI
