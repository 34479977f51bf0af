#pragma once
// The running GTK toolkit as its test hooks reach it; null widgets and false when none runs.
#include "Platform/Window/Messages.h"

#include <gtk/gtk.h>

#include <cstdint>

namespace plat::gtk::detail
{

bool Running();
void Pump();
bool PopupOpen();
bool ChoosePopupItem(std::uint32_t id);
GtkWidget* WidgetOf(WindowHandle window);     // a control's inner widget, else its own
GtkWidget* BarOf(WindowHandle window);        // its vertical scroll bar
GtkWidget* ClientAreaOf(WindowHandle window); // the layout that is its client area

} // namespace plat::gtk::detail
