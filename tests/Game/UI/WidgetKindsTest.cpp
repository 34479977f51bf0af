// The widget kinds as layout files name them: each name makes its kind with the hit-test and live
// flags of its row, in any case, and its copy is of the class the row says.
#include "Game/UI/Button.h"
#include "Game/UI/Checkbox.h"
#include "Game/UI/Image.h"
#include "Game/UI/KeyTrigger.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace
{

using namespace VQ::UI;
using uitest::WidgetTest;

TEST_F(WidgetTest, EveryKindIsMadeByItsNameWithTheFlagsOfItsRow)
{
    const uitest::KindRow rows[] = {
        {"Image", true, false, uitest::Copy::kImage},
        {"Button", true, false, uitest::Copy::kButton},
        {"DropdownBox", true, false, uitest::Copy::kButton},
        {"SaveGameListBox", true, false, uitest::Copy::kButton},
        {"SliderBar", true, false, uitest::Copy::kButton},
        {"TextDisplay", true, false, uitest::Copy::kNone},
        {"RadioCollection", true, false, uitest::Copy::kNone},
        {"Checkbox", true, false, uitest::Copy::kCheckbox},
        {"KeyTrigger", false, false, uitest::Copy::kKeyTrigger},
        {"SaveGameNameDisplay", true, true, uitest::Copy::kNone},
        {"SaveGameVillageDisplay", true, true, uitest::Copy::kNone},
        {"SaveGameVillageDateDisplay", true, true, uitest::Copy::kNone},
        {"SaveGameVillageTimeDisplay", true, true, uitest::Copy::kNone},
        {"SaveGameGenderDisplay", true, true, uitest::Copy::kNone},
        {"SaveGameAttributeDisplay", true, true, uitest::Copy::kNone},
        {"FogCheckbox", true, false, uitest::Copy::kCheckbox},
        {"ShadowCheckbox", true, false, uitest::Copy::kCheckbox},
        {"ShaderCheckbox", true, false, uitest::Copy::kCheckbox},
        {"ReflectionsCheckbox", true, false, uitest::Copy::kCheckbox},
        {"ScreenResDisplay", true, true, uitest::Copy::kNone},
        {"ScreenResButton", true, false, uitest::Copy::kButton},
    };
    uitest::ExpectKindsMade(*menus_, rows);
    // Abstract kinds, and the kinds only the game registers.
    for (const char* abstract : {"Meter", "ListBox", "SaveSlotDataDisplay", "ActionButton", "Radar",
                                 "FoodNeedMeter", "VillageTimeDisplay", "GossipButton", "SaveSlotButton"})
    {
        std::unique_ptr<ObjectBase> none(menus_->CreateWidget(abstract));
        EXPECT_EQ(none, nullptr) << abstract;
    }
}

} // namespace
