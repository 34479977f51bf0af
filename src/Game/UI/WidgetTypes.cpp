#include "Game/UI/WidgetTypes.h"

#include "Game/UI/Button.h"
#include "Game/UI/Checkbox.h"
#include "Game/UI/Console.h"
#include "Game/UI/Cursor.h"
#include "Game/UI/Header.h"
#include "Game/UI/Image.h"
#include "Game/UI/KeyTrigger.h"
#include "Game/UI/ListBox.h"
#include "Game/UI/RadioCollection.h"
#include "Game/UI/SaveSlotDataDisplay.h"
#include "Game/UI/SliderBar.h"
#include "Game/UI/TextDisplay.h"
#include "Game/UI/TextField.h"

namespace VQ::UI
{

namespace
{

// ListBox, Meter, SaveSlotDataDisplay and ObjectBase are abstract, the console is the menu
// manager's own and action buttons are built by the interact menu: none of them is here. The
// kinds that read the game are the game flow's to register (Game/Flow/GameWidgetTypes.h).
const WidgetType kWidgetTypes[] = {
    {"Header", &CreateWidget<Header>},
    {"Image", &CreateWidget<Image>},
    {"Button", &CreateWidget<Button>},
    {"DropdownBox", &CreateWidget<DropdownBox>},
    {"SaveGameListBox", &CreateWidget<SaveGameListBox>},
    {"SliderBar", &CreateWidget<SliderBar>},
    {"TextDisplay", &CreateWidget<TextDisplay>},
    {"RadioCollection", &CreateWidget<RadioCollection>},
    {"Checkbox", &CreateWidget<Checkbox>},
    {"KeyTrigger", &CreateWidget<KeyTrigger>},
    {"SaveGameNameDisplay", &CreateWidget<SaveGameNameDisplay>},
    {"SaveGameVillageDisplay", &CreateWidget<SaveGameVillageDisplay>},
    {"SaveGameVillageDateDisplay", &CreateWidget<SaveGameVillageDateDisplay>},
    {"SaveGameVillageTimeDisplay", &CreateWidget<SaveGameVillageTimeDisplay>},
    {"SaveGameGenderDisplay", &CreateWidget<SaveGameGenderDisplay>},
    {"SaveGameAttributeDisplay", &CreateWidget<SaveGameAttributeDisplay>},
    {"FogCheckbox", &CreateWidget<FogCheckbox>},
    {"ShadowCheckbox", &CreateWidget<ShadowCheckbox>},
    {"ShaderCheckbox", &CreateWidget<ShaderCheckbox>},
    {"ReflectionsCheckbox", &CreateWidget<ReflectionsCheckbox>},
    {"ScreenResDisplay", &CreateWidget<ScreenResDisplay>},
    {"ScreenResButton", &CreateWidget<ScreenResButton>},

    // cursors, text field
    {"Cursor", &CreateWidget<Cursor>},
    {"GameCursor", &CreateWidget<GameCursor>},
    {"TextField", &CreateWidget<TextField>},
};

} // namespace

const WidgetType* GetWidgetTypes(std::size_t* count)
{
    *count = sizeof kWidgetTypes / sizeof kWidgetTypes[0];
    return kWidgetTypes;
}

ObjectBase* CreateConsole()
{
    return new Console();
}

bool SetListScrollPos(ObjectBase& widget, int position)
{
    ListBox* list = dynamic_cast<ListBox*>(&widget);
    if (list == nullptr)
        return false;
    list->SetFirstShownItem(position);
    return true;
}

} // namespace VQ::UI
