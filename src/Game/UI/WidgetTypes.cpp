#include "Game/UI/WidgetTypes.h"

#include "Game/UI/Console.h"
#include "Game/UI/Cursor.h"
#include "Game/UI/Header.h"
#include "Game/UI/Radar.h"
#include "Game/UI/TextField.h"

// The kinds' headers, one group per family of kinds, as the kinds arrive:
// images and meters, buttons, sliders and lists, text displays, check boxes, radio collections
// and key triggers (Image.h, Meter.h, Button.h, SliderBar.h, ListBox.h, TextDisplay.h,
// Checkbox.h, RadioCollection.h, KeyTrigger.h);
// cursors, the text field, the radar and the console (Cursor.h, TextField.h, Radar.h, Console.h).

namespace VQ::UI
{

namespace
{

// ListBox, Meter, SaveSlotDataDisplay and ObjectBase are abstract, the console is the menu
// manager's own and action buttons are built by the interact menu: none of them is here.
const WidgetType kWidgetTypes[] = {
    {"Header", &CreateWidget<Header>},

    // images and meters

    // buttons

    // sliders and lists

    // text displays

    // check boxes, radio collections, key triggers

    // cursors, text field, radar
    {"Cursor", &CreateWidget<Cursor>},
    {"GameCursor", &CreateWidget<GameCursor>},
    {"TextField", &CreateWidget<TextField>},
    {"Radar", &CreateWidget<Radar>},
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

bool SetListScrollPos(ObjectBase&, int)
{
    return false;
}

} // namespace VQ::UI
