#pragma once
// The widget kinds that layout files may name, and the few things the menu manager asks of
// kinds it does not know by name. Every kind of the kit is listed in WidgetTypes.cpp and only
// there: adding a kind is one line in its table. The kinds that read the game are registered by
// the game flow.
#include "Game/UI/ObjectBase.h"

#include <cstddef>

namespace VQ::UI
{

using WidgetCreator = ObjectBase* (*)();

struct WidgetType
{
    const char* name; // as layout files write it; matched without regard to case
    WidgetCreator create;
};

// A creator for the table: the kind with its start values.
template <typename T> ObjectBase* CreateWidget()
{
    return new T();
}

// The table in registration order.
const WidgetType* GetWidgetTypes(std::size_t* count);

// The console the menu manager owns and steps after the current menu.
ObjectBase* CreateConsole();

// Sets a list box's (or a kind derived from it) first shown item; false when the widget is no
// list box.
bool SetListScrollPos(ObjectBase& widget, int position);

} // namespace VQ::UI
