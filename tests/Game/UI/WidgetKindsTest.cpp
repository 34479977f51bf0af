// The widget kinds as layout files name them: each name makes its kind with the hit-test and live
// flags of its row, in any case, and its copy is of the class the row says.
#include "Game/UI/Button.h"
#include "Game/UI/Checkbox.h"
#include "Game/UI/Image.h"
#include "Game/UI/KeyTrigger.h"
#include "Game/UI/Meter.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace
{

using namespace VQ::UI;
using uitest::WidgetTest;

enum class Copy
{
    kNone,
    kImage,
    kButton,
    kCheckbox,
    kKeyTrigger,
};

bool IsCopyOf(const ObjectBase* copy, Copy kind)
{
    if (copy == nullptr)
        return kind == Copy::kNone;
    const std::type_info& made = typeid(*copy);
    switch (kind)
    {
    case Copy::kNone:
        return false;
    case Copy::kImage:
        return made == typeid(Image);
    case Copy::kButton:
        return made == typeid(Button);
    case Copy::kCheckbox:
        return made == typeid(Checkbox);
    case Copy::kKeyTrigger:
        return made == typeid(KeyTrigger);
    }
    return false;
}

TEST_F(WidgetTest, EveryKindIsMadeByItsNameWithTheFlagsOfItsRow)
{
    const struct
    {
        const char* name;
        bool hit, live;
        Copy copy;
    } rows[] = {
        {"Image", true, false, Copy::kImage},
        {"Button", true, false, Copy::kButton},
        {"DropdownBox", true, false, Copy::kButton},
        {"SaveGameListBox", true, false, Copy::kButton},
        {"SliderBar", true, false, Copy::kButton},
        {"TextDisplay", true, false, Copy::kNone},
        {"GossipButton", true, false, Copy::kButton},
        {"PhysicalMeter", true, true, Copy::kImage},
        {"MentalMeter", true, true, Copy::kImage},
        {"FoodNeedMeter", true, true, Copy::kImage},
        {"ShelterNeedMeter", true, true, Copy::kImage},
        {"WaterNeedMeter", true, true, Copy::kImage},
        {"HeartIcon", true, true, Copy::kImage},
        {"VillageTimeDisplay", true, true, Copy::kNone},
        {"VillageDateDisplay", true, true, Copy::kNone},
        {"RadioCollection", true, false, Copy::kNone},
        {"Checkbox", true, false, Copy::kCheckbox},
        {"KeyTrigger", false, false, Copy::kKeyTrigger},
        {"SaveSlotButton", true, false, Copy::kButton},
        {"TemperatureMeter", true, true, Copy::kImage},
        {"SaveGameNameDisplay", true, true, Copy::kNone},
        {"SaveGameVillageDisplay", true, true, Copy::kNone},
        {"SaveGameVillageDateDisplay", true, true, Copy::kNone},
        {"SaveGameVillageTimeDisplay", true, true, Copy::kNone},
        {"SaveGameGenderDisplay", true, true, Copy::kNone},
        {"SaveGameAttributeDisplay", true, true, Copy::kNone},
        {"FogCheckbox", true, false, Copy::kCheckbox},
        {"ShadowCheckbox", true, false, Copy::kCheckbox},
        {"ShaderCheckbox", true, false, Copy::kCheckbox},
        {"ReflectionsCheckbox", true, false, Copy::kCheckbox},
        {"ScreenResDisplay", true, true, Copy::kNone},
        {"ScreenResButton", true, false, Copy::kButton},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string upper = row.name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::unique_ptr<ObjectBase> widget(menus_->CreateWidget(row.name));
        std::unique_ptr<ObjectBase> shouted(menus_->CreateWidget(upper.c_str()));
        ASSERT_NE(widget, nullptr);
        ASSERT_NE(shouted, nullptr);
        const ObjectBase& made = *widget;
        const ObjectBase& madeShouted = *shouted;
        EXPECT_EQ(typeid(made), typeid(madeShouted));
        EXPECT_EQ(widget->IsHitTestable(), row.hit);
        EXPECT_EQ(widget->IsLive(), row.live);
        EXPECT_EQ(widget->GetState(), kStateNormal);
        std::unique_ptr<ObjectBase> copy(widget->Clone());
        EXPECT_TRUE(IsCopyOf(copy.get(), row.copy));
    }
    for (const char* abstract : {"Meter", "ListBox", "SaveSlotDataDisplay", "ActionButton"})
    {
        std::unique_ptr<ObjectBase> none(menus_->CreateWidget(abstract));
        EXPECT_EQ(none, nullptr) << abstract;
    }
}

} // namespace
